#pragma once

#include <vector>

#include "screens/production/tabs/AlbumTabPage.hpp"

namespace zandrel {

// The cover tab that picks the cover picture: every cover as a small
// picture, a click reports its cover index.
class AlbumCoverTab : public AlbumTabPage {
public:
    static constexpr const char* LOC_ALBCOVER = "vtStr024";
    static constexpr double THUMB_SCALE = 0.275;  // of the interface scale

    // Every cover picture of the art, in frame order, at a scale.
    static std::vector<BitmapSequenceItemPtr> renderCovers(double scale);

protected:
    void generateTab() override;
};

}  // namespace zandrel

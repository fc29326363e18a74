#pragma once

#include "screens/production/tabs/AlbumTabPage.hpp"

namespace zandrel {

// The cover tab that picks the cover picture: every cover as a small
// picture, a click reports its cover index.
class AlbumCoverTab : public AlbumTabPage {
public:
    static constexpr const char* LOC_ALBCOVER = "vtStr024";
    static constexpr const char* ART_COVERS = "AlbumCovers";
    static constexpr double THUMB_SCALE = 0.275;  // of the interface scale
    static constexpr int PER_ROW = 4;
    static constexpr double GAP = 10;
    static constexpr double GRID_TOP = -122;

protected:
    void generateTab() override;
};

}  // namespace zandrel

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screens/production/tabs/AlbumTabPage.hpp"

namespace zandrel {

// The cover tab that picks the border colour from the album palette; a
// click reports the palette index.
class BorderColorTab : public AlbumTabPage {
public:
    // The album palette: the border squares and every colour grid follow it.
    static constexpr std::array<uint32_t, 16> COLOR_LIST = {
        0x000000, 0xFFFFFF, 0x68C7D3, 0x99CC00, 0xFFCC00, 0xCC9900, 0x6633FF, 0xA9A9A9,
        0xF08080, 0x9370DB, 0xA0522D, 0x4682B4, 0x9ACD32, 0xF5DEB3, 0x2E8B57, 0xBA55D3};

    static constexpr const char* LOC_BORDERCOL = "vtStr062";
    static constexpr const char* LOC_BORDER = "vtStr061";

    // One square per palette colour, `side` design units at `scale`, centred
    // on its registration point, with rounded corners of `corner` and an
    // outline of `outline` units (none at 0).
    static std::vector<BitmapSequenceItemPtr> renderSquares(double side, double scale, double corner = 0,
                                                            double outline = 0, uint32_t outlineRgb = 0);

protected:
    void generateTab() override;
};

}  // namespace zandrel

/*
 * Draws each palette colour as a square bitmap and shows the squares as a grid on the middle tab
 * page, where a click reports the colour's index. The drawing is static and takes its measures as
 * arguments, so another page can have the same palette at another size.
 */
#include "screens/production/tabs/BorderColorTab.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/Shape.hpp"

namespace zandrel {

std::vector<BitmapSequenceItemPtr> BorderColorTab::renderSquares(double side, double scale, double corner,
                                                                 double outline, uint32_t outlineRgb) {
    std::vector<BitmapSequenceItemPtr> squares;
    for (uint32_t rgb : COLOR_LIST) {
        rt::Shape square;
        const double h = side / 2;
        // The outline is a full square with a smaller one on top, so it never widens the picture:
        // 70 units outlined 2 leave a fill of 66.
        if (outline > 0) {
            square.beginFill(outlineRgb);
            square.drawRoundRect(-h, -h, side, side, corner);
            square.endFill();
        }
        square.beginFill(rgb);
        const double inner = side - 2 * outline;
        square.drawRoundRect(-inner / 2, -inner / 2, inner, inner, corner > outline ? corner - outline : 0);
        square.endFill();
        squares.push_back(BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(square, scale, scale));
    }
    return squares;
}

void BorderColorTab::generateTab() {
    const double sf = GlobalUtil::instance().scaleFactor;
    addTitles(LOC_BORDERCOL, LOC_BORDER, 1);
    // Squares of 70 units outlined 2 in black, four a row, 10 apart.
    addGrid(renderSquares(70, sf, 0, 2, 0x000000), 4, 10, -115, [this](int index) {
        if (_active && _callback) _callback(index);
    });
}

}  // namespace zandrel

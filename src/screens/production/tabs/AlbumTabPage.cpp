/*
 * Places text and picture grids given in design units by multiplying positions by the interface
 * scale. The text lines share one helper, while a grid gets its own container, with equal cells
 * sized by the largest picture, so that it can be shrunk as a whole. The clickable cells are also
 * kept in a list, which remove needs to shut them down before the base class finishes.
 */
#include "screens/production/tabs/AlbumTabPage.hpp"

#include <algorithm>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

constexpr uint32_t INK = 0x2B2140;
// Design units: the heading's size; the captions on the headers (whose
// middles are at HEADER_X, their icons at the left), and the page's bottom.
constexpr double HEADING_SIZE = 26, CAPTION_Y = -226, CAPTION_SIZE = 19, CAPTION_WIDTH = 96, CAPTION_INSET = 20;
constexpr double HEADER_X[] = {-166, 0, 166};
constexpr double CONTENT_BOTTOM = 240;

}  // namespace

void AlbumTabPage::addLine(const DisplayableText& text, double size, double x, double y, double maxWidth) {
    const double sf = GlobalUtil::instance().scaleFactor;
    auto line = std::make_shared<TextDisplay>(text, size, INK, sf, 0.7, true, maxWidth);
    line->x = x * sf;
    line->y = y * sf;
    addChild(line);
}

void AlbumTabPage::addTitles(const DisplayableText& heading, const DisplayableText& caption, int column, double y) {
    addLine(heading, HEADING_SIZE, 0, y, CONTENT_WIDTH);
    addLine(caption, CAPTION_SIZE, HEADER_X[column] + CAPTION_INSET, CAPTION_Y, CAPTION_WIDTH);
}

double AlbumTabPage::addGrid(const std::vector<BitmapSequenceItemPtr>& pictures, int perRow, double gap, double top,
                             std::function<void(int)> onClick) {
    const double sf = GlobalUtil::instance().scaleFactor;
    auto grid = std::make_shared<rt::Container>();
    addChild(grid);
    double cellW = 0, cellH = 0;
    for (const auto& p : pictures) {
        // An empty picture does not affect the cell size but still takes a slot below, so each
        // index stays its place in the list.
        if (!p || !p->bitmapData) continue;
        cellW = std::max(cellW, static_cast<double>(p->bitmapData->width()));
        cellH = std::max(cellH, static_cast<double>(p->bitmapData->height()));
    }
    const auto n = static_cast<int>(pictures.size());
    const int columns = std::min(perRow, n);
    // Rounded up: at 4 a row, 16 pictures give 4 rows and 17 give 5.
    const int rows = (n + perRow - 1) / perRow;
    const double g = gap * sf;
    const double gridW = columns * cellW + (columns - 1) * g;
    const double gridH = rows * cellH + (rows - 1) * g;
    for (int i = 0; i < n; ++i) {
        auto cell = std::make_shared<ClickableObject>(pictures[static_cast<size_t>(i)],
                                                      [onClick, i](ClickableObject&) { onClick(i); }, i);
        // Each cell's middle on its slot, whatever its registration point.
        const rt::Rect b = cell->getBounds(cell.get());
        cell->x = -gridW / 2 + (i % perRow) * (cellW + g) + cellW / 2 - (b.x + b.width / 2);
        cell->y = (i / perRow) * (cellH + g) + cellH / 2 - (b.y + b.height / 2);
        grid->addChild(cell);
        cell->activate();
        _cells.push_back(cell);
    }
    const double room = (CONTENT_BOTTOM - top) * sf;
    // Pictures are already in screen pixels, so the room is scaled to match. With a top of -122
    // the room is 362 units; a grid 400 units high gets a fit of 0.905.
    const double fit = gridH > room && gridH > 0 ? room / gridH : 1;
    grid->scaleX = grid->scaleY = fit;
    grid->y = top * sf;
    // Divided by the scale to give design units again, so a caller can place its next line from
    // it.
    return top + gridH * fit / sf;
}

void AlbumTabPage::remove() {
    for (const auto& cell : _cells) cell->remove();
    _cells.clear();
    TabItem::remove();
}

}  // namespace zandrel

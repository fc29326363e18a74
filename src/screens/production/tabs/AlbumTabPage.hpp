#pragma once

#include <memory>
#include <vector>

#include "quorvengine/DisplayableText.hpp"
#include "screens/misc/TabItem.hpp"

namespace zandrel {

class ClickableObject;

// What the three pages of the album wizard's cover tabs share: a heading at
// the top of the page, a small caption on the page's own header, and
// clickable pictures laid out in a grid that report their index.
class AlbumTabPage : public TabItem {
public:
    // Design units in the tab panel, from its registration point: where the
    // heading stands and how wide the page's content may be.
    static constexpr double HEADING_Y = -150, CONTENT_WIDTH = 464;

    void remove() override;

    // The clickable pictures, in index order.
    const std::vector<std::shared_ptr<ClickableObject>>& cells() const { return _cells; }

protected:
    // The heading (at `y` design units) and the caption on header `column`.
    void addTitles(const DisplayableText& heading, const DisplayableText& caption, int column,
                   double y = HEADING_Y);
    // A text line of the page in ink, `size` design units, at most `maxWidth` wide, centred on (x, y).
    void addLine(const DisplayableText& text, double size, double x, double y, double maxWidth);
    // The pictures in rows of `perRow`, `gap` design units apart, centred
    // across the page, the top row's top at `top`; each click calls `onClick`
    // with the picture's index. A grid taller than the page is shrunk to fit.
    // Returns the grid's bottom in design units.
    double addGrid(const std::vector<BitmapSequenceItemPtr>& pictures, int perRow, double gap, double top,
                   std::function<void(int)> onClick);

private:
    std::vector<std::shared_ptr<ClickableObject>> _cells;
};

}  // namespace zandrel

// Tab pages on the album wizard's tab art: each header brings its page to the front.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "GalleryKit.hpp"
#include "GalleryPages.hpp"
#include "Harness.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/misc/TabHandler.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel::e2e {

namespace {

// A page with a heading, a caption on its own header and a grid of squares.
class GalleryTab : public TabItem {
public:
    // The texts are kept as pointers, not copied, so they must outlive the tab; string literals
    // do. headerX is in unscaled units and is multiplied by the scale factor in generateTab().
    GalleryTab(const char* heading, const char* caption, double headerX, uint32_t colour)
        : _heading(heading), _caption(caption), _headerX(headerX), _colour(colour) {}

protected:
    // The page factories pass no layout, so the scale is read from GlobalUtil when the content is
    // generated.
    void generateTab() override {
        double s = GlobalUtil::instance().scaleFactor;
        auto heading = std::make_shared<TextDisplay>(_heading, 30, 0x2B2140, s, 0.7, false, 420);
        heading->y = -140 * s;
        addChild(heading);
        // The caption sits right of the header's icon.
        auto caption = std::make_shared<TextDisplay>(_caption, 20, 0xFFFFFF, s, 0.7, true, 96);
        caption->x = (_headerX + 21) * s;
        caption->y = -226 * s;
        addChild(caption);
        auto grid = std::make_shared<rt::Shape>();
        // Twelve squares fill four columns and three rows. Square 5 is column 1, row 1, so it
        // starts at (-100, 15) before scaling.
        for (int i = 0; i < 12; ++i) {
            double x = (-210 + (i % 4) * 110) * s, y = (-95 + (i / 4) * 110) * s;
            grid->beginFill(0x2B2140);
            // The dark square is 2 units larger on each side and drawn first, which leaves it
            // visible as an outline around the 90-unit square.
            grid->drawRoundRect(x - 2 * s, y - 2 * s, 94 * s, 94 * s, 16 * s);
            // Three colours over four columns shift by one column per row: the tab's own colour
            // falls on columns 0 and 3, then 2, then 1.
            grid->beginFill(i % 3 == 0 ? _colour : (i % 3 == 1 ? 0xF7F3E9 : 0xFFFFFF));
            grid->drawRoundRect(x, y, 90 * s, 90 * s, 14 * s);
        }
        grid->endFill();
        addChild(grid);
    }

private:
    const char* _heading;
    const char* _caption;
    double _headerX;
    uint32_t _colour;
};

class TabsPage : public GalleryPage {
public:
    void build(rt::Container& root, const GalleryLayout& layout) override {
        _layout = layout;
        GalleryKit::caption(root, layout, "TabHandler: the headers along the top switch the pages", 480, 30);
        std::vector<TabHandler::PageClass> pages{
            [] { return std::make_shared<GalleryTab>("vtStr024", "vtStr024", -166, 0xFF6B6B); },
            [] { return std::make_shared<GalleryTab>("vtStr062", "vtStr061", 0, 0x9B5DE5); },
            [] { return std::make_shared<GalleryTab>("vtStr514", "vtStr513", 166, 0x4D96FF); },
        };
        _tabs = std::make_shared<TabHandler>("AlbumCreateTabs", pages, [](const std::any&) {});
        GalleryKit::place(*_tabs, layout, 480, 340);
        root.addChild(_tabs);
    }

    std::vector<GalleryShot> shots() override {
        auto header = [this](int i) {
            // The inner lambda copies i, because the shot runs after this call has ended.
            return [this, i](Harness& h) {
                // The bounds are read when the shot runs, and their centre is tapped directly,
                // without going through _layout.at().
                rt::Rect b = _tabs->hitArea(i)->getBounds(nullptr);
                h.tap({b.x + b.width / 2, b.y + b.height / 2});
                h.frames(2);
            };
        };
        // The first shot taps nothing and shows the page that is open from the start.
        return {{"first", [](Harness& h) { h.frames(2); }}, {"second", header(1)}, {"third", header(2)}};
    }

    void remove() override { _tabs->remove(); }

private:
    GalleryLayout _layout;
    std::shared_ptr<TabHandler> _tabs;
};

GalleryPages::Registrar registrar("tabs", [] { return std::make_unique<TabsPage>(); });

}  // namespace

}  // namespace zandrel::e2e

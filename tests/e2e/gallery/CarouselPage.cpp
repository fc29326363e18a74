// The swipe carousel at rest, dragged, in the middle of a turn, and at the
// next entry.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "GalleryKit.hpp"
#include "GalleryPages.hpp"
#include "Harness.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/misc/swipemenu/SwipeItem.hpp"
#include "screens/misc/swipemenu/SwipeMenuHandler.hpp"

namespace zandrel::e2e {

namespace {

// The data of one card; both colours go to beginFill as they are.
struct Album {
    uint32_t border;
    uint32_t cover;
    std::string title;
};

// An album-like card, 300 units square, drawn anew for each entry.
class AlbumCard : public SwipeItem {
public:
    // The init data must hold a double. The value form of any_cast throws std::bad_any_cast for
    // another type, even an int or a float.
    explicit AlbumCard(const std::any& initData) : SwipeItem(initData), _scale(std::any_cast<double>(initData)) {}

    void update(const std::any& entry) override {
        removeChildren();
        // The pointer form of any_cast gives null instead of throwing. The entry must hold exactly
        // a const Album*; an Album or a plain Album* does not match, and the card then stays empty
        // because its children are already gone.
        const Album* const* album = std::any_cast<const Album*>(&entry);
        if (!album) return;
        double s = _scale;
        auto card = std::make_shared<rt::Shape>();
        card->beginFill(0x2B2140);
        // The shapes are centred on the card's origin and painted back to front. This dark square
        // of 306 units reaches 3 units past the 300-unit border square on each side, which leaves
        // a thin outline.
        card->drawRoundRect(-153 * s, -153 * s, 306 * s, 306 * s, 24 * s);
        card->beginFill((*album)->border);
        card->drawRoundRect(-150 * s, -150 * s, 300 * s, 300 * s, 20 * s);
        card->beginFill((*album)->cover);
        card->drawRoundRect(-120 * s, -125 * s, 240 * s, 190 * s, 14 * s);
        card->beginFill(0xFFD93D);
        card->drawCircle(60 * s, -70 * s, 28 * s);
        card->beginFill(0x6BCB77);
        card->drawPolygon({{-120 * s, 65 * s}, {-40 * s, -30 * s}, {20 * s, 30 * s}, {60 * s, -5 * s}, {120 * s, 65 * s}});
        card->endFill();
        addChild(card);
        auto title = std::make_shared<TextDisplay>((*album)->title, 32, 0xFFFFFF, s, 0.7, true, 260);
        title->y = 105 * s;
        addChild(title);
    }

private:
    double _scale;
};

class CarouselPage : public GalleryPage {
public:
    void build(rt::Container& root, const GalleryLayout& layout) override {
        _layout = layout;
        GalleryKit::caption(root, layout, "SwipeMenuHandler: drag left or right past 15 % of the width to turn", 480, 30);
        _carousel = std::make_shared<SwipeMenuHandler>(SwipeMenuHandler::itemClass<AlbumCard>(), std::any(layout.scale));
        // The carousel's origin is its middle: on a 960 x 640 screen at scale 1 it lands at (480,
        // 320).
        _carousel->x = layout.width / 2.0;
        _carousel->y = layout.at(0, 320).y;
        root.addChild(_carousel);
        _carousel->refresh(_albums);
    }

    std::vector<GalleryShot> shots() override {
        return {
            {"rest", [](Harness& h) { h.frames(2); }},
            {"dragged", [this](Harness& h) {
                 // The drag covers 80 design units, about 8 % of a 960-wide screen at scale 1 and
                 // so short of the 15 % in the caption. The pointer stays down for the next shot.
                 h.press(_layout.at(600, 330));
                 h.move(_layout.at(520, 330));
                 h.frames(30);
             }},
            {"mid-turn", [this](Harness& h) {
                 // Continues the same drag to 400 units from its start, about 42 % of that width,
                 // which is enough to turn.
                 h.move(_layout.at(200, 330));
                 // Steps until the carousel reports that it is busy, so the picture is timed from
                 // the start of the turn. The limit of 60 steps keeps a turn that never starts
                 // from hanging the run.
                 for (int i = 0; i < 60 && !_carousel->isBusy(); ++i) h.step();
                 h.frames(4);  // both cards on their way
             }},
            {"next", [this](Harness& h) {
                 // Ends the press begun in "dragged", then gives the turn 40 frames to come to
                 // rest.
                 h.release(_layout.at(200, 330));
                 h.frames(40);
             }},
        };
    }

    void remove() override { _carousel->remove(); }

private:
    GalleryLayout _layout;
    std::shared_ptr<SwipeMenuHandler> _carousel;
    // Kept as a member and left unchanged after build(), since update() reads albums through
    // pointers and not from copies of its own.
    std::vector<Album> _albums{{0xFF6B6B, 0x4D96FF, "Sunny Songs"},
                               {0x9B5DE5, 0xFFF4C7, "Moon Party"},
                               {0x6BCB77, 0xFF6B6B, "Tallimo Live"}};
};

GalleryPages::Registrar registrar("carousel", [] { return std::make_unique<CarouselPage>(); });

}  // namespace

}  // namespace zandrel::e2e

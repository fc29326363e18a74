// Two drag-and-drop lists: at rest, a row carried between them, dropped, and
// the source list scrolled.
#include <memory>
#include <string>
#include <vector>

#include "GalleryKit.hpp"
#include "GalleryPages.hpp"
#include "Harness.hpp"
#include "screens/misc/swaplist/SwapListHandler.hpp"

namespace zandrel::e2e {

namespace {

// The shots build on each other and must run in this order on one built page: "dragging" ends with
// the pointer still down, "dropped" lets it go, and "scrolled" then works on what the drop left
// behind.
class SwapListsPage : public GalleryPage {
public:
    void build(rt::Container& root, const GalleryLayout& layout) override {
        _layout = layout;
        double s = layout.scale;
        GalleryKit::caption(root, layout, "SwapListHandler: drag a song from the right into the album on the left", 480, 30);
        _rows = GalleryKit::frames("ListItemBack", s);
        _handler = std::make_shared<SwapListHandler>();
        root.addChild(_handler);

        auto album = std::make_shared<SwapListMenu>(GalleryKit::frames("SelectListBack", s)[0], "album", 8 * s, 8);
        auto songs = std::make_shared<SwapListMenu>(GalleryKit::frames("SourceListBack", s)[0], "songs", 8 * s);
        GalleryKit::place(*album, layout, 270, 340);
        GalleryKit::place(*songs, layout, 690, 340);
        _handler->addListMenu(album);
        _handler->addListMenu(songs);
        GalleryKit::label(root, layout, "vtStr514", 270, 90, 26);
        GalleryKit::label(root, layout, "vtStr102", 690, 90, 26);

        const char* titles[] = {"Sunny Day", "Rainbow Road", "Drum Parade", "Kesh's Groove", "Night Bus",
                                "Yenna Jingle", "Big Brass", "Quessa Keys", "Happy Hop", "Rain Dance",
                                "Tiny Tune", "Orrik Walk"};
        std::vector<SwapListItemPtr> items;
        // The bound must match the twelve titles. Rows alternate between the two background
        // frames, so ids 0, 2, 4 take frame 0 and ids 1, 3, 5 take frame 1.
        for (int i = 0; i < 12; ++i)
            items.push_back(std::make_shared<SwapListItem>(_rows[static_cast<size_t>(i % 2)], titles[i], i));
        songs->init(std::move(items));
        // Id 100 keeps the album's own row apart from the songs, which use 0 to 11.
        album->init({std::make_shared<SwapListItem>(_rows[0], "vtStr024", 100)});
    }

    std::vector<GalleryShot> shots() override {
        return {
            {"rest", [](Harness& h) { h.frames(2); }},
            {"dragging", [this](Harness& h) {
                 h.press(_layout.at(690, 206));
                 h.move(_layout.at(640, 208));  // sideways: the row comes out
                 // Ten moves with a frame after each carry the row gradually: i = 1 gives (606,
                 // 212) and i = 10 gives (300, 248), over the album column around x = 270.
                 for (int i = 1; i <= 10; ++i) {
                     h.move(_layout.at(640 - 34 * i, 208 + 4 * i));
                     h.step();
                 }
             }},
            {"dropped", [this](Harness& h) {
                 h.release(_layout.at(300, 242));
                 h.frames(20);
             }},
            {"scrolled", [this](Harness& h) {
                 // This drag is purely vertical, because a sideways start would pull a row out
                 // instead of scrolling.
                 h.drag(_layout.at(690, 500), _layout.at(690, 300), 10);
                 h.frames(60);
             }},
        };
    }

    void remove() override { _handler->remove(); }

private:
    // A copy, since the shots convert design coordinates after build() has returned.
    GalleryLayout _layout;
    std::vector<BitmapSequenceItemPtr> _rows;
    std::shared_ptr<SwapListHandler> _handler;
};

GalleryPages::Registrar registrar("lists", [] { return std::make_unique<SwapListsPage>(); });

}  // namespace

}  // namespace zandrel::e2e

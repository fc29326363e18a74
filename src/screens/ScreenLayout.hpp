#pragma once

#include <functional>
#include <memory>
#include <ranges>
#include <span>
#include <string>

#include "runtime/display/DisplayFwd.hpp"
#include "runtime/geom/Point.hpp"
#include "runtime/geom/Rect.hpp"

namespace zandrel {

class Button;
class Tutorial;

// Where on the full screen a piece's offset is measured from.
enum class Anchor { TopLeft, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

// Which of GlobalUtil's factors a piece's art is rasterised at: the interface
// scale, or the full-screen art's (which covers the screen and is cut evenly).
enum class ArtScale { Ui, Background };

// One piece of a screen: its name (for lookups and the tests), its art, and
// the point it rests on, as an offset in design units from an anchor.
struct LayoutPiece {
    const char* name;
    const char* art;
    Anchor anchor;
    double x = 0;
    double y = 0;
    ArtScale scale = ArtScale::Ui;
};

// What a panel piece's offset is measured in: design units, or shares of the
// panel's width and height.
enum class PanelOffset { Design, Shares };

// One piece inside a pop-up's panel: its name, its art (the panel's back art
// for the panel itself), its place as an offset from the panel's origin (the
// centre of a centred panel), and the text id it shows, if any (a button's
// label, a panel's title).
struct PanelPiece {
    const char* name;
    const char* art;
    double x = 0;
    double y = 0;
    const char* text = nullptr;
    PanelOffset offset = PanelOffset::Design;
};

// A button of a pop-up that works out the button's place itself: its name
// and its label's text id.
struct LabelledButton {
    const char* name;
    const char* text;
};

// A pop-up's panel and the size of its back art in pixels.
// A list screen's full-screen backdrop: its art, and the dimming picture over it.
struct DimmedBackdrop {
    std::shared_ptr<rt::Container> back;
    std::shared_ptr<rt::Bitmap> dim;
};

struct CentredPanel {
    std::shared_ptr<rt::Container> main;
    double width = 0;
    double height = 0;
};

// A bar across the screen and the bounds of its back art in it.
struct ScreenBar {
    std::shared_ptr<rt::Container> main;
    rt::Rect back;
};

// Places a screen's table of pieces at the current scale.
class ScreenLayout {
public:
    ScreenLayout() = delete;

    // Each piece's art rasterised once, its registration point on the
    // piece's origin, named and put at its place; added to `parent` in the
    // table's order (the first is at the back).
    static void place(rt::Container& parent, std::span<const LayoutPiece> pieces);
    // The pieces' art rasterised on worker threads now, for a `place` to come
    // (ArtAhead).
    static void rasteriseAhead(std::span<const LayoutPiece> pieces);
    // The pixel point a piece rests on.
    static rt::Point position(const LayoutPiece& piece);
    // The scale the piece's art is rasterised at.
    static double artScale(const LayoutPiece& piece);
    // The art rasterised at `scale` into a container whose origin is the art's
    // registration point (smoothed; a background snaps its size down).
    static std::shared_ptr<rt::Container> picture(const std::string& art, double scale, bool background);
    // A container named `name` on the screen's centre, with `backArt`
    // rasterised at the interface scale as its first child.
    static CentredPanel centredPanel(const char* name, const char* backArt);
    // A container named `name` with the full-screen art `art` and the dimming
    // picture over it.
    static DimmedBackdrop dimmedBackdrop(const char* name, const char* art);
    static CentredPanel centredPanel(const PanelPiece& panel) { return centredPanel(panel.name, panel.art); }
    // A container named `name` on the screen's middle column, added to
    // `parent`, with `backArt` rasterised at `scale` as its first child; the
    // caller sets its height.
    static ScreenBar bar(rt::Container& parent, const char* name, const char* backArt, double scale);
    // A button of a bar, named after its art (frames at `scale`: at rest and,
    // if there is one, pressed), centred on the bar's height with its outer
    // side on `edge` (its left side when `fromLeft`); reports to `onPress`.
    static std::shared_ptr<Button> barButton(const ScreenBar& bar, const char* art, double scale, int tag,
                                             std::function<void(Button&)> onPress, double edge, bool fromLeft);
    // Names `object` after a piece of a panel and puts it on the piece's
    // place; the panel's size in pixels serves offsets given in shares.
    static void put(rt::DisplayObject& object, const PanelPiece& piece, double panelWidth = 0, double panelHeight = 0);
    // Moves `object` so that its bounds in its parent (which covers the full
    // screen) rest `margin` design units inside a corner of the screen.
    static void putInCorner(rt::DisplayObject& object, Anchor corner, double margin);
    // Lets the player touch a screen's root and its tutorial button, or
    // neither; either may be null.
    static void setInput(rt::Container* root, Tutorial* tutorial, bool on);
    // Lets go of a screen's pieces, in the order given: a widget (or each
    // widget of a list) is given back through its own remove first; null
    // ones are passed over. A group held by value gives its pieces back
    // through its own remove.
    template <typename... Held>
    static void release(Held&... held) {
        (releaseOne(held), ...);
    }

private:
    template <typename Held>
    static void releaseOne(Held& held) {
        if constexpr (std::ranges::range<Held>) {
            for (auto& each : held) releaseOne(each);
            if constexpr (requires { held.clear(); }) held.clear();
        } else if constexpr (requires { held.remove(); }) {
            held.remove();
        } else {
            if constexpr (requires { held->remove(); })
                if (held) held->remove();
            held.reset();
        }
    }
};

}  // namespace zandrel

#pragma once

#include <memory>
#include <span>
#include <string>

#include "runtime/geom/Point.hpp"

namespace rt {
class Container;
}

namespace zandrel {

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

// A pop-up's panel and the size of its back art in pixels.
struct CentredPanel {
    std::shared_ptr<rt::Container> main;
    double width = 0;
    double height = 0;
};

// Places a screen's table of pieces at the current scale.
class ScreenLayout {
public:
    ScreenLayout() = delete;

    // Each piece's art rasterised once, its registration point on the
    // piece's origin, named and put at its place; added to `parent` in the
    // table's order (the first is at the back).
    static void place(rt::Container& parent, std::span<const LayoutPiece> pieces);
    // The pixel point a piece rests on.
    static rt::Point position(const LayoutPiece& piece);
    // The art rasterised at `scale` into a container whose origin is the art's
    // registration point (smoothed; a background snaps its size down).
    static std::shared_ptr<rt::Container> picture(const std::string& art, double scale, bool background);
    // A container named `name` on the screen's centre, with `backArt`
    // rasterised at the interface scale as its first child.
    static CentredPanel centredPanel(const char* name, const char* backArt);
    // Lets the player touch a screen's root and its tutorial button, or
    // neither; either may be null.
    static void setInput(rt::Container* root, Tutorial* tutorial, bool on);
};

}  // namespace zandrel

#pragma once

namespace rt {
struct Event;
}

namespace zandrel {

// Tells a drag from a tap. Once a press has gone further than a few pixels
// from where it went down it is a drag, and the stage is told so: its release
// then taps nothing, so a list dragged from a tile never opens that tile.
class PressTravel {
public:
    // How far a finger may wander and still tap, in design pixels.
    static constexpr double SLOP = 10;

    void press(const rt::Event& e);
    // Follows the pointer; true once the press is a drag.
    bool move(const rt::Event& e);
    bool dragging() const { return _dragging; }

private:
    double _x = 0, _y = 0;
    bool _dragging = false;
};

}  // namespace zandrel

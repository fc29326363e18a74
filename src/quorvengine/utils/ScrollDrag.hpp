#pragma once

#include <functional>

#include "quorvengine/utils/PressTravel.hpp"
#include "runtime/event/Connection.hpp"

namespace rt {
class Container;
struct Event;
}  // namespace rt

namespace zandrel {

class ScrollingUtil;

// One drag at a time from a touch layer into an inertial follower: a press on
// the layer starts the follower at the pointer's coordinate, moves anywhere on
// the surface feed it, and the release lets it coast. While a drag is
// followed the layer takes no new press; a press that travelled is no tap.
class ScrollDrag {
public:
    // The coordinate the follower is fed, read from a pointer event.
    using Coordinate = std::function<double(const rt::Event&)>;
    // Whether a press may start a drag now; none given, it always may.
    using Allowed = std::function<bool()>;

    ScrollDrag(ScrollingUtil& follower, Coordinate coordinate, Allowed allowed = nullptr);
    ScrollDrag(const ScrollDrag&) = delete;
    ScrollDrag& operator=(const ScrollDrag&) = delete;

    // Takes presses on `layer`; `surface`, which holds it, hears the moves and the release.
    void listen(rt::Container& layer, rt::Container& surface);
    // Starts a drag from a press that another piece heard, as if the layer
    // had; passed over while a drag is under way or none is allowed.
    void follow(const rt::Event& press);
    // Ends the drag under way (the follower is left as it is) and takes presses again.
    void end();
    // Takes nothing more.
    void stop();

private:
    void listenForPress();

    ScrollingUtil& _follower;
    Coordinate _coordinate;
    Allowed _allowed;
    PressTravel _travel;
    rt::Container* _layer = nullptr;
    rt::Container* _surface = nullptr;
    rt::Connection _press, _move, _release;
};

}  // namespace zandrel

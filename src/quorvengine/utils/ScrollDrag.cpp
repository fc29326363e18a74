/*
 * Feeds pointer coordinates to the follower by swapping listeners: an accepted press trades the
 * press listener for a move and a release listener, and end trades them back. The listeners
 * capture this object, so it has to outlive their connections. Calling listen comes first, because
 * follow does nothing without a surface.
 */
#include "quorvengine/utils/ScrollDrag.hpp"

#include "quorvengine/utils/ScrollingUtil.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/Event.hpp"

namespace zandrel {

ScrollDrag::ScrollDrag(ScrollingUtil& follower, Coordinate coordinate, Allowed allowed)
    : _follower(follower), _coordinate(std::move(coordinate)), _allowed(std::move(allowed)) {}

void ScrollDrag::listen(rt::Container& layer, rt::Container& surface) {
    _layer = &layer;
    _surface = &surface;
    listenForPress();
}

void ScrollDrag::listenForPress() {
    _press = _layer->addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) { follow(e); });
}

void ScrollDrag::follow(const rt::Event& press) {
    if (!_surface || _move.connected() || (_allowed && !_allowed())) return;
    _press.disconnect();
    _follower.press(_coordinate(press));
    _travel.press(press);
    _move = _surface->addEventListener(rt::EventType::PointerMove, [this](rt::Event& ev) {
        _travel.move(ev);
        _follower.move(_coordinate(ev));
    });
    _release = _surface->addEventListener(rt::EventType::PointerUp, [this](rt::Event&) {
        _follower.release();
        end();
    });
}

void ScrollDrag::end() {
    _move.disconnect();
    _release.disconnect();
    // After stop the layer is null, so a late end does not bring the press listener back; one that
    // is still connected is not added twice.
    if (_layer && !_press.connected()) listenForPress();
}

void ScrollDrag::stop() {
    _press.disconnect();
    _move.disconnect();
    _release.disconnect();
    _layer = nullptr;
    _surface = nullptr;
}

}  // namespace zandrel

/*
 * Files listeners in one callback list under their event type as an integer, so adding, asking and
 * calling must use the same cast.
 */
#include "runtime/display/EventDispatcher.hpp"

namespace rt {

Connection EventDispatcher::addEventListener(EventType type, Listener listener) {
    return listeners_.add(std::move(listener), static_cast<int>(type));
}

void EventDispatcher::removeAllEventListeners() { listeners_.clear(); }

bool EventDispatcher::hasEventListener(EventType type) const { return listeners_.has(static_cast<int>(type)); }

void EventDispatcher::notifyListeners(Event& event) { listeners_.call(static_cast<int>(event.type), event); }

}  // namespace rt

#include "runtime/display/EventDispatcher.hpp"

#include <algorithm>

namespace rt {

namespace {
ListenerId nextListenerId = 1;
}

ListenerId EventDispatcher::addEventListener(EventType type, Listener listener) {
    ListenerId id = nextListenerId++;
    listeners_.push_back({id, type, std::move(listener)});
    return id;
}

void EventDispatcher::removeEventListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void EventDispatcher::removeAllEventListeners() { listeners_.clear(); }

bool EventDispatcher::hasEventListener(EventType type) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [type](const Entry& e) { return e.type == type; });
}

void EventDispatcher::notifyListeners(Event& event) {
    // Ids first: listeners may add or remove listeners, or free objects, while they run.
    std::vector<ListenerId> ids;
    for (const Entry& e : listeners_)
        if (e.type == event.type) ids.push_back(e.id);
    for (ListenerId id : ids) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == listeners_.end()) continue;
        Listener copy = it->listener;  // the entry may go away while it runs
        copy(event);
    }
}

}  // namespace rt

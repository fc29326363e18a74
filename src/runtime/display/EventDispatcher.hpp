#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/display/Event.hpp"

namespace rt {

using Listener = std::function<void(Event&)>;
using ListenerId = uint64_t;

// Listeners by event type. Adding or removing listeners while an event is
// being dispatched is safe: a listener removed during dispatch is not called.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher() = default;

    ListenerId addEventListener(EventType type, Listener listener);
    void removeEventListener(ListenerId id);
    void removeAllEventListeners();
    bool hasEventListener(EventType type) const;

    // Calls this object's listeners of the event's type, in the order added.
    void notifyListeners(Event& event);

private:
    struct Entry {
        ListenerId id;
        EventType type;
        Listener listener;
    };
    std::vector<Entry> listeners_;
};

}  // namespace rt

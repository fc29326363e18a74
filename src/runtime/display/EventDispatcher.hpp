#pragma once

#include <functional>

#include "runtime/display/Event.hpp"
#include "runtime/event/CallbackList.hpp"
#include "runtime/event/Connection.hpp"

namespace rt {

using Listener = std::function<void(Event&)>;

// Listeners by event type, each ended by its Connection. Adding or removing
// listeners while an event is being dispatched is safe: a listener removed
// during dispatch is not called.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher() = default;

    [[nodiscard]] Connection addEventListener(EventType type, Listener listener);
    void removeAllEventListeners();
    bool hasEventListener(EventType type) const;

    // Calls this object's listeners of the event's type, in the order added.
    void notifyListeners(Event& event);

private:
    CallbackList<Event&> listeners_;
};

}  // namespace rt

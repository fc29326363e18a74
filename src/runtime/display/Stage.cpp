/*
 * Works out the stage's focal length and moves focus with its out and in events.
 */
#include "runtime/display/Stage.hpp"

#include <cmath>

#include "runtime/display/Event.hpp"

namespace rt {

double Stage::focalLength() const {
    // A 55-degree field of view across the stage width.
    constexpr double kFieldOfView = 55.0 * 3.14159265358979323846 / 180.0;
    // A stage 800 wide gives 400 / tan(27.5 degrees), about 768.
    return (width_ / 2.0) / std::tan(kFieldOfView / 2.0);
}

void Stage::setFocus(const DisplayObjectPtr& object) {
    DisplayObjectPtr old = focus_.lock();
    if (old == object) return;
    // Stored first, so both listeners already read the new focus.
    focus_ = object;
    if (old) {
        Event e{EventType::FocusOut};
        e.target = e.currentTarget = old.get();
        old->notifyListeners(e);
    }
    if (object) {
        Event e{EventType::FocusIn};
        e.target = e.currentTarget = object.get();
        object->notifyListeners(e);
    }
}

}  // namespace rt

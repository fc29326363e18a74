#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "runtime/display/Event.hpp"
#include "runtime/display/EventDispatcher.hpp"

namespace rt {
class Stage;
}

namespace zandrel {

// Pointer listeners on the game's stage that a widget switches on and off as
// a group; they stop when this object is destroyed, so a freed widget is
// never called from the stage again.
class StageListener {
public:
    StageListener() = default;
    StageListener(const StageListener&) = delete;
    StageListener& operator=(const StageListener&) = delete;
    ~StageListener() { clear(); }

    void add(rt::EventType type, std::function<void(rt::Event&)> listener);
    void clear();
    bool empty() const { return _ids.empty(); }

    // The stage the game runs on (the one GlobalUtil records, else the running app's).
    static rt::Stage& stage();

private:
    std::weak_ptr<rt::Stage> _stage;
    std::vector<rt::ListenerId> _ids;
};

}  // namespace zandrel

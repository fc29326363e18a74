#pragma once

#include <functional>
#include <memory>

#include "runtime/display/EventDispatcher.hpp"

namespace rt {
class Stage;
}

namespace zandrel {

// A per-frame update that can be switched on and off, run from the stage's
// frame event. Stopping it from inside the update is safe; destroying it
// stops it.
class FrameUpdates {
public:
    FrameUpdates() = default;
    FrameUpdates(const FrameUpdates&) = delete;
    FrameUpdates& operator=(const FrameUpdates&) = delete;
    ~FrameUpdates() { stop(); }

    // Runs `update` once a frame from now on (replacing an earlier one).
    void start(std::function<void()> update);
    void stop();
    bool running() const;

private:
    rt::ListenerId _listener = 0;
    std::weak_ptr<rt::Stage> _stage;
};

}  // namespace zandrel

#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "runtime/display/EventDispatcher.hpp"

namespace rt {
class Stage;
}

namespace zandrel {

// Runs one queued job per frame, then a completion callback, so that a slow
// screen build spreads its work over frames while the switcher's circle is closed.
class Scheduler {
public:
    using Job = std::function<void()>;

    static Scheduler& instance();

    void addJob(Job job);
    // From the next frame on, one job a frame in the order added; on the first
    // frame that finds the list empty, the callback runs once. A second call
    // while a process runs only replaces the callback.
    void startProcess(std::function<void()> completeCallback);
    bool isRunning() const;
    // Drops the jobs and the callback (the application is shutting down).
    void reset();

private:
    Scheduler() = default;
    void onFrame();

    std::deque<Job> _jobList;
    std::function<void()> _completeCallback;
    rt::Connection _listener;
};

}  // namespace zandrel

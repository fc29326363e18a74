/*
 * Drains a job queue from the stage's frame event. The listener's connection doubles as the
 * running flag, so jobs added before startProcess simply wait.
 */
#include "quorvengine/utils/Scheduler.hpp"

#include "runtime/app/App.hpp"

namespace zandrel {

Scheduler& Scheduler::instance() {
    static Scheduler scheduler;
    return scheduler;
}

void Scheduler::addJob(Job job) { _jobList.push_back(std::move(job)); }

void Scheduler::startProcess(std::function<void()> completeCallback) {
    _completeCallback = std::move(completeCallback);
    if (isRunning()) return;
    _listener = rt::App::current().stage().addEventListener(rt::EventType::EnterFrame, [this](rt::Event&) { onFrame(); });
}

bool Scheduler::isRunning() const { return _listener.connected(); }

void Scheduler::onFrame() {
    if (!_jobList.empty()) {
        // Removed from the queue before it runs, so the job may itself add jobs or call reset.
        Job job = std::move(_jobList.front());
        _jobList.pop_front();
        job();
        return;
    }
    _listener.disconnect();
    // Moved out after disconnecting, so the callback can start a new process without losing its
    // completion callback.
    auto done = std::move(_completeCallback);
    _completeCallback = nullptr;
    if (done) done();
}

void Scheduler::reset() {
    _listener.disconnect();
    _jobList.clear();
    _completeCallback = nullptr;
}

}  // namespace zandrel

/*
 * Registers with the running App while started and calls back from poll() once its due time has
 * come.
 */
#include "runtime/tween/Timer.hpp"

#include <algorithm>

#include "runtime/app/App.hpp"

namespace rt {

Timer::Timer(int64_t intervalMs, std::function<void()> onTick) : interval_(std::max<int64_t>(1, intervalMs)), onTick_(std::move(onTick)) {}

Timer::~Timer() { stop(); }

void Timer::start() {
    if (running_) return;
    App& app = App::current();
    running_ = true;
    next_ = app.clock().nowMs() + interval_;
    app.addTimer(this);
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    // A timer may be destroyed after the App is gone.
    if (App::exists()) App::current().removeTimer(this);
}

void Timer::poll(int64_t nowMs) {
    if (!running_ || nowMs < next_) return;
    // Ticks missed during a long frame are not made up.
    next_ += interval_ * ((nowMs - next_) / interval_ + 1);
    // next_ has already moved on: due at 1000, interval 100, polled at 1250, it ticks once and is
    // next due at 1300.
    if (onTick_) onTick_();
}

}  // namespace rt

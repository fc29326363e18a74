#pragma once

#include <cstdint>
#include <functional>

namespace rt {

// A repeating timer on the frame loop: fires at most once a frame, every
// `intervalMs` of the application's clock, until stopped.
class Timer {
public:
    explicit Timer(int64_t intervalMs, std::function<void()> onTick = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setOnTick(std::function<void()> onTick) { onTick_ = std::move(onTick); }
    void start();
    void stop();
    bool running() const { return running_; }
    int64_t intervalMs() const { return interval_; }

    // Run by the frame loop.
    void poll(int64_t nowMs);

private:
    int64_t interval_;
    std::function<void()> onTick_;
    bool running_ = false;
    int64_t next_ = 0;
};

}  // namespace rt

#pragma once

#include <cstdint>

namespace rt {

// The millisecond clock that frames, tweens, timers and time-outs run on.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
};

// Real time.
class SteadyClock : public Clock {
public:
    int64_t nowMs() const override;
};

// Time that moves only when told; for tests and stepped runs.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t startMs = 0) : now_(startMs) {}
    int64_t nowMs() const override { return now_; }
    void advance(int64_t ms) { now_ += ms; }
    void set(int64_t ms) { now_ = ms; }

private:
    int64_t now_;
};

}  // namespace rt

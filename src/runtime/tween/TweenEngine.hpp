/*
 * Holds the engine's two lists and the record behind each entry. Entries are shared pointers so
 * that advance can walk a copy while callbacks change the lists, and owners are plain addresses,
 * never dereferenced. The times passed in must all come from one clock, in milliseconds.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/tween/Tween.hpp"

namespace rt {

class DisplayObject;

// The running tweens and delayed calls; advanced once a frame by the App.
class TweenEngine {
public:
    // One animated number: begin fills start from get, and each step passes a blend of start and
    // target to set.
    struct Channel {
        std::string property;
        std::function<double()> get;
        std::function<void(double)> set;
        double target = 0;
        double start = 0;
    };

    void add(const void* owner, std::weak_ptr<DisplayObject> display, std::vector<Channel> channels, double seconds,
             TweenOptions options, int64_t nowMs);
    void addDelayedCall(const void* owner, double seconds, std::function<void()> call, int64_t nowMs);
    void killTweensOf(const void* owner);
    void killDelayedCallsOf(const void* owner);
    bool isTweening(const void* owner) const;
    void advance(int64_t nowMs);
    // Killed entries still count until the next advance sweeps them out.
    size_t activeCount() const { return tweens_.size() + calls_.size(); }

private:
    struct Running {
        uint64_t id;
        const void* owner;
        bool ownedByDisplay;
        std::weak_ptr<DisplayObject> display;
        std::vector<Channel> channels;
        int64_t startMs;
        int64_t durationMs;
        TweenOptions options;
        bool started = false;
        bool dead = false;
    };
    struct Call {
        uint64_t id;
        const void* owner;
        int64_t dueMs;
        std::function<void()> call;
        bool dead = false;
    };
    void begin(Running& t);

    std::vector<std::shared_ptr<Running>> tweens_;
    std::vector<std::shared_ptr<Call>> calls_;
    uint64_t nextId_ = 1;
};

}  // namespace rt

/*
 * Steps tweens and delayed calls by the times given to advance. A tween waits out its delay, reads
 * its start values in begin, takes its properties from started tweens of the same owner, then
 * writes blended values each frame until it completes. Killing only sets a dead flag; advance
 * sweeps the lists at its end, so callbacks can add or kill while it walks its copies.
 */
#include "runtime/tween/TweenEngine.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

namespace {
// Rounds to the nearest millisecond and turns a negative time into 0: 0.25 gives 250, -1 gives 0.
int64_t toMs(double seconds) { return static_cast<int64_t>(std::llround(std::max(0.0, seconds) * 1000.0)); }
}  // namespace

void TweenEngine::add(const void* owner, std::weak_ptr<DisplayObject> display, std::vector<Channel> channels,
                      double seconds, TweenOptions options, int64_t nowMs) {
    auto t = std::make_shared<Running>();
    t->id = nextId_++;
    t->owner = owner;
    // Noted before the move below. An empty weak pointer also reads as expired, so without this
    // flag a tween with no display object would be dropped on its first frame.
    t->ownedByDisplay = !display.expired();
    t->display = std::move(display);
    t->channels = std::move(channels);
    t->startMs = nowMs + toMs(options.delay);
    t->durationMs = toMs(seconds);
    t->options = std::move(options);
    tweens_.push_back(t);
    if (t->options.delay <= 0) begin(*t);
}

void TweenEngine::begin(Running& t) {
    // Take the start values now, and take the properties away from the
    // tweens of the same owner that drive them.
    t.started = true;
    for (auto& c : t.channels) c.start = c.get();
    for (auto& other : tweens_) {
        // Tweens still in their delay are left alone; they take the property over themselves once
        // they begin.
        if (other.get() == &t || other->dead || !other->started || other->owner != t.owner) continue;
        std::erase_if(other->channels, [&](const Channel& oc) {
            return std::any_of(t.channels.begin(), t.channels.end(),
                               [&](const Channel& c) { return c.property == oc.property; });
        });
        if (other->channels.empty()) other->dead = true;  // replaced: it never completes
    }
}

void TweenEngine::addDelayedCall(const void* owner, double seconds, std::function<void()> call, int64_t nowMs) {
    auto c = std::make_shared<Call>();
    c->id = nextId_++;
    c->owner = owner;
    c->dueMs = nowMs + toMs(seconds);
    c->call = std::move(call);
    calls_.push_back(std::move(c));
}

void TweenEngine::killTweensOf(const void* owner) {
    for (auto& t : tweens_)
        if (t->owner == owner) t->dead = true;
}

void TweenEngine::killDelayedCallsOf(const void* owner) {
    for (auto& c : calls_)
        if (c->owner == owner) c->dead = true;
}

bool TweenEngine::isTweening(const void* owner) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [owner](const auto& t) { return !t->dead && t->owner == owner; });
}

void TweenEngine::advance(int64_t nowMs) {
    // Snapshots: callbacks may add or kill tweens while these run.
    std::vector<std::shared_ptr<Running>> tweens = tweens_;
    for (auto& t : tweens) {
        if (t->dead || nowMs < t->startMs) continue;
        if (t->ownedByDisplay && t->display.expired()) {
            t->dead = true;
            continue;
        }
        if (!t->started) begin(*t);
        // With start 1000, duration 500 and now 1250 this is 0.5; a zero duration goes straight to
        // 1 and avoids the division.
        double progress = t->durationMs > 0 ? std::min(1.0, static_cast<double>(nowMs - t->startMs) / t->durationMs) : 1.0;
        double k = progress >= 1.0 ? 1.0 : ease(t->options.ease, progress);
        for (auto& c : t->channels) c.set(c.start + (c.target - c.start) * k);
        if (t->options.onUpdate && !t->dead) t->options.onUpdate();
        if (progress >= 1.0 && !t->dead) {
            // Marked dead before the callback runs, so isTweening no longer counts it there.
            t->dead = true;
            if (t->options.onComplete) {
                auto done = std::move(t->options.onComplete);
                done();
            }
        }
    }
    // Copied after the tween loop, so a call added by a tween callback can still run this frame if
    // it is due.
    std::vector<std::shared_ptr<Call>> calls = calls_;
    for (auto& c : calls) {
        if (c->dead || nowMs < c->dueMs) continue;
        c->dead = true;
        auto call = std::move(c->call);
        call();
    }
    std::erase_if(tweens_, [](const auto& t) { return t->dead; });
    std::erase_if(calls_, [](const auto& c) { return c->dead; });
}

}  // namespace rt

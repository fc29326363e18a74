#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "runtime/tween/Ease.hpp"

namespace rt {

class DisplayObject;

// The display properties a tween can drive.
enum class Prop { X, Y, ScaleX, ScaleY, Alpha, RotationY };

struct TweenOptions {
    double delay = 0;  // seconds
    Ease ease = Ease::QuadOut;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
};

// Tweens and delayed calls on the application's clock. A tween takes its
// start values when it starts (after its delay); starting a tween of a
// property replaces the running tween of that property of the same owner,
// and a tween left with no property is dropped without completing.
// Everything belonging to an owner can be killed at once.
class Tween {
public:
    // Animates display properties of `target` to the given values.
    static void to(const std::shared_ptr<DisplayObject>& target, double seconds,
                   std::initializer_list<std::pair<Prop, double>> values, TweenOptions options = {});

    // Animates one number of `owner`, named `property`, from get() to `value`.
    static void value(const void* owner, const std::string& property, std::function<double()> get,
                      std::function<void(double)> set, double value, double seconds, TweenOptions options = {});

    // Calls `call` after `seconds`, unless killed first.
    static void delayedCall(const void* owner, double seconds, std::function<void()> call);

    static void killTweensOf(const void* owner);
    static void killDelayedCallsOf(const void* owner);
    // Both of the above.
    static void killAllOf(const void* owner);
    // Detaches `root` from its parent and kills the tweens and delayed calls
    // owned by it and by everything below it: a screen's or a widget's one
    // call on removal.
    static void teardown(DisplayObject& root);
    static bool isTweening(const void* owner);
};

}  // namespace rt

/*
 * Static front to the application's TweenEngine: the starting calls stamp their work with the
 * clock's time and hand it on, while kills and queries do nothing when no App exists. A display
 * property becomes a channel, a pair of functions that read and write one number under a name.
 * Owners are only compared by address, so a kill must pass the same address that started the
 * tween.
 */
#include "runtime/tween/Tween.hpp"

#include "runtime/app/App.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace rt {

namespace {

void killSubtree(const DisplayObject& object) {
    Tween::killAllOf(&object);
    if (const auto* box = dynamic_cast<const Container*>(&object))
        for (const DisplayObjectPtr& child : box->children()) killSubtree(*child);
}

// Gives the address of the number behind a Prop, so one getter and setter pair serves them all.
double* field(DisplayObject& o, Prop p) {
    switch (p) {
        case Prop::X: return &o.x;
        case Prop::Y: return &o.y;
        case Prop::ScaleX: return &o.scaleX;
        case Prop::ScaleY: return &o.scaleY;
        case Prop::Alpha: return &o.alpha;
        case Prop::RotationY: return &o.rotationY;
    }
    return &o.x;
}

const char* propertyName(Prop p) {
    switch (p) {
        case Prop::X: return "x";
        case Prop::Y: return "y";
        case Prop::ScaleX: return "scaleX";
        case Prop::ScaleY: return "scaleY";
        case Prop::Alpha: return "alpha";
        case Prop::RotationY: return "rotationY";
    }
    return "";
}

}  // namespace

void Tween::to(const std::shared_ptr<DisplayObject>& target, double seconds,
               std::initializer_list<std::pair<Prop, double>> values, TweenOptions options) {
    if (!target) return;
    std::weak_ptr<DisplayObject> weak = target;
    std::vector<TweenEngine::Channel> channels;
    for (const auto& entry : values) {
        const Prop prop = entry.first;
        DisplayObject* raw = target.get();  // the engine stops the tween when the object is gone
        // The engine compares this name when a new tween takes a property over, so value() with
        // "alpha" on the same owner also replaces an Alpha tween.
        channels.push_back({propertyName(prop), [raw, prop] { return *field(*raw, prop); },
                            [raw, prop](double v) { *field(*raw, prop) = v; }, entry.second, 0});
    }
    App& app = App::current();
    app.tweens().add(target.get(), weak, std::move(channels), seconds, std::move(options), app.clock().nowMs());
}

void Tween::value(const void* owner, const std::string& property, std::function<double()> get,
                  std::function<void(double)> set, double value, double seconds, TweenOptions options) {
    App& app = App::current();
    // The empty weak pointer turns off the engine's lifetime check: the owner must kill this tween
    // before anything its functions use goes away.
    app.tweens().add(owner, {}, {{property, std::move(get), std::move(set), value, 0}}, seconds, std::move(options),
                     app.clock().nowMs());
}

void Tween::delayedCall(const void* owner, double seconds, std::function<void()> call) {
    App& app = App::current();
    app.tweens().addDelayedCall(owner, seconds, std::move(call), app.clock().nowMs());
}

void Tween::killTweensOf(const void* owner) {
    if (App::exists()) App::current().tweens().killTweensOf(owner);
}

void Tween::killDelayedCallsOf(const void* owner) {
    if (App::exists()) App::current().tweens().killDelayedCallsOf(owner);
}

void Tween::killAllOf(const void* owner) {
    killTweensOf(owner);
    killDelayedCallsOf(owner);
}

void Tween::teardown(DisplayObject& root) {
    // Kill first, while root is certainly alive: leaving the parent may drop the last reference to
    // it.
    killSubtree(root);
    root.removeFromParent();
}

bool Tween::isTweening(const void* owner) {
    return App::exists() && App::current().tweens().isTweening(owner);
}

}  // namespace rt

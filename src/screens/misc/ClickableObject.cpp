/*
 * Draws a picture that, while active, answers a click by calling its callback and then pulsing:
 * 0.1 seconds up to scale 1.1 and 0.1 seconds back to 1.
 */
#include "screens/misc/ClickableObject.hpp"

#include "runtime/tween/Tween.hpp"

namespace zandrel {

namespace {
constexpr double PULSE_SCALE = 1.1;
constexpr double PULSE_SECONDS = 0.1;
}  // namespace

ClickableObject::ClickableObject(BitmapSequenceItemPtr picture, Callback callback, int tag_)
    : tag(tag_), _callback(std::move(callback)), _bitmap(std::make_shared<PictureBitmap>(picture)) {
    addChild(_bitmap);
    _click = addEventListener(rt::EventType::Click, [this](rt::Event&) {
        if (!isActive()) return;
        onClick();
    });
}

void ClickableObject::setPicture(const BitmapSequenceItemPtr& picture) { _bitmap->show(picture); }

void ClickableObject::remove() {
    markRemoved();
    // The pulse's tweens are owned by this object; none may run on it afterwards.
    _click.disconnect();
    rt::Tween::teardown(*this);
    _bitmap->show(nullptr);
    _callback = nullptr;
}

void ClickableObject::onClick() {
    if (auto call = _callback) call(*this);
    // The callback may have removed this object; a pulse started now would run after remove had
    // torn its tweens down.
    if (isRemovedWidget()) return;
    // The completion handler holds only a weak pointer, so it does not itself keep the object
    // alive, and the shrinking half is skipped if the object is gone.
    std::weak_ptr<rt::DisplayObject> self = shared_from_this();
    // Starting again from the present scale replaces a pulse under way.
    rt::Tween::to(shared_from_this(), PULSE_SECONDS, {{rt::Prop::ScaleX, PULSE_SCALE}, {rt::Prop::ScaleY, PULSE_SCALE}},
                  {.ease = rt::Ease::Linear, .onComplete = [self] {
                       if (auto o = self.lock())
                           rt::Tween::to(o, PULSE_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}},
                                         {.ease = rt::Ease::Linear});
                   }});
}

}  // namespace zandrel

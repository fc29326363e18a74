/*
 * Turns mouse, finger, keyboard and text input into events on the display tree. Mouse and finger
 * calls meet in the pointer...At methods, which send pointer events, touch events or both,
 * depending on the stage's input mode and on whether the finger is the primary one. Positions are
 * resolved by a hit test from the topmost child down, while keys and text go to the focused
 * object; both then bubble through dispatchBubbling. Between calls the router remembers what was
 * pressed, what each channel is over and which fingers are down, holding display objects weakly so
 * that it does not keep removed ones alive.
 */
#include "runtime/input/InputRouter.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"

namespace rt {

namespace {

// Keys the over and down maps only. Finger ids count up from 1 and the mouse touch is 0, so -1
// clashes with neither.
constexpr int kPointerChannel = -1;  // the mouse or the primary finger, as a pointer
constexpr int kMouseTouchId = 0;     // the mouse, as a touch point

// Whether a stage point lies inside the object's scroll rectangle and mask.
bool insideClips(const DisplayObject& o, const Matrix& placementToStage, Point p) {
    // The clip is tested at the object's own origin, before scrolling. With a scroll rectangle at
    // x 50 and width 100, local x 10 is inside, and contentMatrix then maps it to content x 60.
    if (o.scrollRect()) {
        Point lp = placementToStage.inverted().apply(p);
        if (!Rect{0, 0, o.scrollRect()->width, o.scrollRect()->height}.contains(lp)) return false;
    }
    if (o.mask()) {
        // A circular mask is tested by its true outline, in its own coordinates; other masks count
        // as their bounding box, compared directly with the stage point.
        if (auto shape = std::dynamic_pointer_cast<Shape>(o.mask()); shape && shape->circle()) {
            Point lp = shape->globalToLocal(p);
            if (!shape->hitContent(lp)) return false;
        } else if (!o.mask()->getBounds(nullptr).contains(p)) {
            return false;
        }
    }
    return true;
}

Matrix contentMatrix(const DisplayObject& o, const Matrix& placementToStage) {
    if (!o.scrollRect()) return placementToStage;
    return placementToStage * Matrix::translation(-o.scrollRect()->x, -o.scrollRect()->y);
}

// Whether anything the object or its descendants draw covers the point.
bool anyHit(const DisplayObject& o, const Matrix& placementToStage, Point p) {
    // Does not look at pointerEnabled or pointerChildren: hitIn calls this when a container takes
    // the pointer as a whole, so disabled descendants still add to its area.
    if (!o.visible || o.isMasking() || !insideClips(o, placementToStage, p)) return false;
    Matrix m = contentMatrix(o, placementToStage);
    if (o.hitContent(m.inverted().apply(p))) return true;
    if (const Container* c = o.asContainer())
        for (const auto& child : c->children())
            if (anyHit(*child, m * child->localMatrix(), p)) return true;
    return false;
}

// The pointer target inside container `c` (whose content maps to the stage by `m`), or null.
DisplayObjectPtr hitIn(const Container& c, const Matrix& m, Point p) {
    const auto& kids = c.children();
    // Goes backwards because later children lie on top, and the first match wins. anyHit can go
    // forwards, as it only needs a yes or no.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const DisplayObjectPtr& k = *it;
        if (!k->visible || k->isMasking()) continue;
        Matrix placement = m * k->localMatrix();
        if (!insideClips(*k, placement, p)) continue;
        Matrix km = contentMatrix(*k, placement);
        if (Container* kc = k->asContainer()) {
            if (kc->pointerChildren) {
                if (auto t = hitIn(*kc, km, p)) return t;
                // The container's own content is tried after its children, since they lie above
                // it. If neither is hit, the loop goes on to the siblings beneath.
                if (k->pointerEnabled && k->hitContent(km.inverted().apply(p))) return k;
            } else if (k->pointerEnabled && anyHit(*k, placement, p)) {
                return k;
            }
        } else if (k->pointerEnabled && k->hitContent(km.inverted().apply(p))) {
            // A disabled picture or shape lets the pointer through to what lies beneath.
            if (k->isInteractive()) {
                return k;
            } else if (c.pointerEnabled) {
                // A picture or shape makes its container the target.
                return std::const_pointer_cast<DisplayObject>(c.shared_from_this());
            }
        }
    }
    return nullptr;
}

// Runs from the target outwards to the root. The strong pointers keep the objects alive even if a
// listener takes them out of the tree.
std::vector<DisplayObjectPtr> chainOf(const DisplayObjectPtr& target) {
    std::vector<DisplayObjectPtr> chain;
    for (DisplayObject* o = target.get(); o; o = o->parent()) chain.push_back(o->shared_from_this());
    return chain;
}

}  // namespace

DisplayObjectPtr InputRouter::hitTest(double x, double y) const {
    if (auto t = hitIn(stage_, Matrix{}, {x, y})) return t;
    // Falling back to the stage means callers never get null, so deliver and zoom dispatch without
    // a check. The stage must be owned by a shared_ptr for this.
    return std::const_pointer_cast<DisplayObject>(stage_.shared_from_this());
}

void InputRouter::dispatchBubbling(const DisplayObjectPtr& target, Event& event) {
    event.target = target.get();
    // The path is fixed and kept alive before any listener runs.
    for (const DisplayObjectPtr& o : chainOf(target)) {
        event.currentTarget = o.get();
        // Local coordinates are worked out anew for each object on the path, so a listener sees
        // the point in the space of currentTarget, not of target.
        Point local = o->globalToLocal({event.stageX, event.stageY});
        event.localX = local.x;
        event.localY = local.y;
        o->notifyListeners(event);
        // Checked after notifyListeners returns, so stopping propagation holds back the ancestors
        // but not the other listeners of the same object.
        if (event.propagationStopped()) break;
    }
}

Event InputRouter::pointerEvent(EventType type, double x, double y, int touchId, bool primary) const {
    Event e{type};
    e.stageX = x;
    e.stageY = y;
    e.touchPointId = touchId;
    e.isPrimaryTouchPoint = primary;
    return e;
}

void InputRouter::updateOver(int channel, const DisplayObjectPtr& now, double x, double y, bool asPointer,
                             bool asTouch) {
    DisplayObjectPtr before = overTarget_[channel].lock();
    if (before == now) return;
    // Stored before any listener runs, so input injected from a listener compares against the new
    // target and does not announce this change again.
    overTarget_[channel] = now;
    // Only the difference between the two chains is notified. Moving from one button to its
    // sibling in a panel gives out to the first and over to the second, while the panel, on both
    // chains, hears nothing.
    std::vector<DisplayObjectPtr> oldChain = before ? chainOf(before) : std::vector<DisplayObjectPtr>{};
    std::vector<DisplayObjectPtr> newChain = now ? chainOf(now) : std::vector<DisplayObjectPtr>{};
    auto in = [](const std::vector<DisplayObjectPtr>& v, const DisplayObjectPtr& o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };
    int touchId = channel == kPointerChannel ? kMouseTouchId : channel;
    auto notify = [&](const DisplayObjectPtr& o, EventType type) {
        // The stage gets no over or out events. The others are notified directly rather than by
        // bubbling, because the loops below already visit each ancestor concerned.
        if (o.get() == &stage_) return;
        Event e = pointerEvent(type, x, y, touchId, channel == kPointerChannel);
        e.target = e.currentTarget = o.get();
        Point local = o->globalToLocal({x, y});
        e.localX = local.x;
        e.localY = local.y;
        o->notifyListeners(e);
    };
    // Each object the pointer left hears that it left, from the innermost out;
    // each object it entered hears that it came, from the outermost in.
    for (const auto& o : oldChain)
        if (!in(newChain, o)) {
            if (asPointer) notify(o, EventType::PointerOut);
            if (asTouch) notify(o, EventType::TouchOut);
        }
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
        if (!in(oldChain, *it)) {
            if (asPointer) notify(*it, EventType::PointerOver);
            if (asTouch) notify(*it, EventType::TouchOver);
        }
}

DisplayObjectPtr InputRouter::deliver(EventType type, double x, double y, int touchId, bool primary, bool pointer) {
    // The position is set first so that listeners reading mouseX or mouseY see the new point. Over
    // and out events then come before the event itself, which goes to the target found here even
    // if those listeners change the tree.
    if (pointer) stage_.setPointerPosition({x, y});
    DisplayObjectPtr target = hitTest(x, y);
    updateOver(pointer ? kPointerChannel : touchId, target, x, y, pointer, !pointer);
    Event e = pointerEvent(type, x, y, touchId, primary);
    dispatchBubbling(target, e);
    return target;
}

void InputRouter::pointerDownAt(double x, double y, int touchId, bool primary, bool asPointer, bool asTouch) {
    if (asPointer) {
        // A claim left over from a press whose release never came is no claim on this one.
        stage_.takePressClaim();
        // The claim is cleared before this delivery, so a PointerDown listener can already claim
        // the new press.
        downTarget_[kPointerChannel] = deliver(EventType::PointerDown, x, y, touchId, primary, true);
    }
    if (asTouch) deliver(EventType::TouchBegin, x, y, touchId, primary, false);
}

void InputRouter::pointerMoveAt(double x, double y, int touchId, bool primary, bool asPointer, bool asTouch) {
    if (asPointer) deliver(EventType::PointerMove, x, y, touchId, primary, true);
    if (asTouch) deliver(EventType::TouchMove, x, y, touchId, primary, false);
}

void InputRouter::pointerUpAt(double x, double y, int touchId, bool primary, bool asPointer, bool asTouch) {
    if (asPointer) {
        DisplayObjectPtr down = downTarget_[kPointerChannel].lock();
        // Forgotten before delivery, so one press yields at most one click.
        downTarget_.erase(kPointerChannel);
        DisplayObjectPtr target = deliver(EventType::PointerUp, x, y, touchId, primary, true);
        // Read after PointerUp has been delivered, so a listener of the release can still claim
        // the press, and taken even when no click would follow.
        const bool claimed = stage_.takePressClaim();
        // A click needs the press and release to hit the same living object, and that object to be
        // on a stage still, as a PointerUp listener may have removed it.
        if (down && down == target && !claimed && target->stage()) {
            Event click = pointerEvent(EventType::Click, x, y, touchId, primary);
            dispatchBubbling(target, click);
        }
    }
    if (asTouch) {
        // Does not go through deliver, which would first announce over events for an object the
        // finger is about to leave.
        DisplayObjectPtr target = hitTest(x, y);
        Event e = pointerEvent(EventType::TouchEnd, x, y, touchId, primary);
        dispatchBubbling(target, e);
        // A lifted finger is over nothing any more.
        updateOver(touchId, nullptr, x, y, false, true);
        overTarget_.erase(touchId);
    }
}

void InputRouter::pointerDown(double x, double y) {
    mouseDown_ = true;
    pointerDownAt(x, y, kMouseTouchId, true, true, stage_.inputMode == InputMode::TouchPoint);
}

void InputRouter::pointerMove(double x, double y) {
    // A mouse hovering with no button down moves the pointer but sends no touch moves, as a touch
    // exists only between down and up.
    pointerMoveAt(x, y, kMouseTouchId, true, true, mouseDown_ && stage_.inputMode == InputMode::TouchPoint);
}

void InputRouter::pointerUp(double x, double y) {
    // Saved before the reset: a release with no press before it still sends PointerUp, but no
    // TouchEnd.
    bool wasDown = mouseDown_;
    mouseDown_ = false;
    pointerUpAt(x, y, kMouseTouchId, true, true, wasDown && stage_.inputMode == InputMode::TouchPoint);
}

void InputRouter::fingerDown(int64_t finger, double x, double y) {
    // Only a finger that lands while no other is down becomes primary. If it lifts first, the
    // remaining finger is not promoted, and no new one is primary until all have lifted.
    bool primary = fingers_.empty();
    int id = nextTouchId_++;
    fingers_[finger] = {id, x, y};
    if (primary) primaryFinger_ = finger;
    bool touch = stage_.inputMode == InputMode::TouchPoint;
    pointerDownAt(x, y, id, primary, primary, touch);
    // The second finger sets the starting distance and centre that fingerMove measures from.
    if (fingers_.size() == 2) {
        auto a = fingers_.begin()->second, b = std::next(fingers_.begin())->second;
        pinchDistance_ = std::hypot(a.x - b.x, a.y - b.y);
        pinchCentre_ = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }
}

void InputRouter::fingerMove(int64_t finger, double x, double y) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    it->second.x = x;
    it->second.y = y;
    bool primary = finger == primaryFinger_;
    bool touch = stage_.inputMode == InputMode::TouchPoint;
    pointerMoveAt(x, y, it->second.touchId, primary, primary, touch);
    if (!touch && fingers_.size() == 2) {
        auto a = fingers_.begin()->second, b = std::next(fingers_.begin())->second;
        double distance = std::hypot(a.x - b.x, a.y - b.y);
        Point centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
        // The factor is relative to the previous move, not to the start: going from 100 to 110
        // apart gives 1.1, and on to 121 gives 1.1 again. Distances of 1 or less are skipped,
        // which keeps the division from blowing up.
        if (pinchDistance_ > 1 && distance > 1 && distance != pinchDistance_) zoom(centre.x, centre.y, distance / pinchDistance_);
        // One move can both zoom and pan. With fingers at x 100 and 200, moving the second to 220
        // zooms by 1.2 and pans by 10. The target is looked up again because zoom listeners may
        // have moved things.
        if (centre != pinchCentre_) {
            Event e = pointerEvent(EventType::Pan, centre.x, centre.y, 0, true);
            e.offsetX = centre.x - pinchCentre_.x;
            e.offsetY = centre.y - pinchCentre_.y;
            dispatchBubbling(hitTest(centre.x, centre.y), e);
        }
        pinchDistance_ = distance;
        pinchCentre_ = centre;
    }
}

void InputRouter::fingerUp(int64_t finger, double x, double y) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    // The id and the primary flag are copied out because erasing the entry invalidates the
    // iterator.
    int id = it->second.touchId;
    bool primary = finger == primaryFinger_;
    fingers_.erase(it);
    if (primary) primaryFinger_ = -1;
    pointerUpAt(x, y, id, primary, primary, stage_.inputMode == InputMode::TouchPoint);
}

void InputRouter::zoom(double x, double y, double factor) {
    // The mode is checked here because callers can also zoom directly, without fingers. Writing
    // !(factor > 0) turns away NaN along with zero and negative factors.
    if (stage_.inputMode != InputMode::Gesture || !(factor > 0)) return;
    Event e = pointerEvent(EventType::Zoom, x, y, 0, true);
    e.scaleX = e.scaleY = factor;
    dispatchBubbling(hitTest(x, y), e);
}

void InputRouter::dispatchToFocus(Event& event) {
    DisplayObject* focus = stage_.focus();
    // A focused object that has left this stage no longer receives keys; the stage takes them
    // instead.
    DisplayObjectPtr target = focus && focus->stage() == &stage_
                                  ? focus->shared_from_this()
                                  : std::const_pointer_cast<DisplayObject>(stage_.shared_from_this());
    // Key and text events carry the last pointer position, from which dispatchBubbling derives
    // each object's local coordinates.
    event.stageX = stage_.mouseX();
    event.stageY = stage_.mouseY();
    dispatchBubbling(target, event);
}

void InputRouter::dispatchKey(EventType type, uint32_t keyCode, uint32_t charCode, bool shift, bool ctrl, bool alt,
                              bool repeat) {
    Event e{type};
    e.keyCode = keyCode;
    e.charCode = charCode;
    e.shiftKey = shift;
    e.ctrlKey = ctrl;
    e.altKey = alt;
    e.repeat = repeat;
    dispatchToFocus(e);
}

void InputRouter::keyDown(uint32_t keyCode, uint32_t charCode, bool shift, bool ctrl, bool alt, bool repeat) {
    dispatchKey(EventType::KeyDown, keyCode, charCode, shift, ctrl, alt, repeat);
}

void InputRouter::keyUp(uint32_t keyCode, uint32_t charCode, bool shift, bool ctrl, bool alt) {
    dispatchKey(EventType::KeyUp, keyCode, charCode, shift, ctrl, alt, false);
}

void InputRouter::textInput(const std::string& text) {
    Event e{EventType::TextInput};
    // The event lives only for this call, so a listener that needs the text later has to copy it.
    e.text = text;
    dispatchToFocus(e);
}

void InputRouter::textEditing(const std::string& composition, int cursor) {
    Event e{EventType::TextEditing};
    e.text = composition;
    e.cursor = cursor;
    dispatchToFocus(e);
}

}  // namespace rt

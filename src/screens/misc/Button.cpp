/*
 * Runs a press as a small state machine: activate leads from Inactive to Listening, a pointer down
 * to Pressed, and a release or a move off back to Listening. The button's own listeners are
 * attached once and consult the state, while a further one on the stage is wanted only during a
 * press. After remove, activate and deactivate return at once, so the button cannot be revived.
 */
#include "screens/misc/Button.hpp"

#include "runtime/display/Stage.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

namespace {
constexpr double INACTIVE_ALPHA = 0.5;
}

Button::Button(BitmapSequenceItemPtr upState, BitmapSequenceItemPtr downState, Callback callback, int tag_)
    : tag(tag_), _upState(std::move(upState)), _downState(std::move(downState)), _callback(std::move(callback)) {
    _bitmapDisplay = std::make_shared<PictureBitmap>();
    addChild(_bitmapDisplay);
    showState(_upState);
    alpha = INACTIVE_ALPHA;
    // The listeners stay; the state decides what each one does.
    _listeners.push_back(addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) {
        if (_state != State::Listening) return;
        onMouseDown(e);
    }));
    _listeners.push_back(addEventListener(rt::EventType::PointerOut, [this](rt::Event& e) {
        if (_state != State::Pressed) return;
        onMouseOut(e);
    }));
    _listeners.push_back(addEventListener(rt::EventType::PointerUp, [this](rt::Event& e) {
        if (_state != State::Pressed) return;
        onMouseUp(e);
    }));
}

Button::~Button() = default;

void Button::activate() {
    if (_removed) return;
    alpha = 1;
    // Only Inactive moves on, so a call in mid-press does not lose the press.
    if (_state == State::Inactive) _state = State::Listening;
}

void Button::deactivate() {
    if (_removed) return;
    alpha = INACTIVE_ALPHA;
    _state = State::Inactive;
    watchStageRelease(false);
}

void Button::remove() {
    _removed = true;
    _state = State::Inactive;
    watchStageRelease(false);
    _listeners.clear();
    rt::Tween::teardown(*this);
    _bitmapDisplay->show(nullptr);
    _shown = nullptr;
    _upState = nullptr;
    _downState = nullptr;
    _callback = nullptr;
}

void Button::onMouseDown(rt::Event&) {
    _state = State::Pressed;
    showState(_downState);
    watchStageRelease(true);
}

void Button::onMouseOut(rt::Event&) {
    _state = State::Listening;
    showState(_upState);
    watchStageRelease(false);
}

void Button::onMouseUp(rt::Event& e) {
    // A press that a scrolling list took as its drag is no press of the button.
    if (const rt::Stage* s = stage(); s && s->pressClaimed()) {
        onMouseOut(e);
        return;
    }
    // The state is settled before the callback runs, so a callback that deactivates or removes the
    // button has the last word.
    _state = State::Listening;
    showState(_upState);
    watchStageRelease(false);
    // The call goes through a copy because the callback may call remove, which clears _callback
    // while the function is still running.
    if (auto call = _callback) call(*this);
}

// A release away from the button (a finger lifted without a move off it
// first) counts as leaving it.
void Button::watchStageRelease(bool on) {
    // Dropping the old connection first keeps at most one stage listener, and is all that happens
    // when `on` is false.
    _stageRelease.disconnect();
    rt::Stage* s = on ? stage() : nullptr;
    if (!s) return;
    _stageRelease = s->addEventListener(rt::EventType::PointerUp, [this](rt::Event& e) {
        // A release over the button or its picture is left to the button's own PointerUp listener,
        // which decides whether it counts as a click.
        if (_state != State::Pressed || (e.target && contains(e.target))) return;
        onMouseOut(e);
    });
}

void Button::showState(const BitmapSequenceItemPtr& item) {
    _shown = item;
    _bitmapDisplay->show(item);
}

}  // namespace zandrel

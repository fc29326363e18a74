/*
 * Passes key events from one container at a time to a pair of optional callbacks held by a single
 * shared instance.
 */
#include "quorvengine/utils/KeyboardUtil.hpp"

#include "runtime/display/Container.hpp"

namespace zandrel {

KeyboardUtil& KeyboardUtil::instance() {
    static KeyboardUtil keyboard;
    return keyboard;
}

void KeyboardUtil::enable(rt::Container& stage, KeyCallback keyUpCallback, KeyCallback keyDownCallback) {
    // Cuts off the earlier container before its callbacks are replaced.
    disable();
    _keyUpCallback = std::move(keyUpCallback);
    _keyDownCallback = std::move(keyDownCallback);
    _upListener = stage.addEventListener(rt::EventType::KeyUp, [this](rt::Event& e) {
        // Calls a copy, so a callback may itself call disable() or enable() without destroying the
        // function being run; an empty one is skipped.
        if (auto call = _keyUpCallback) call(e.keyCode, e.charCode);
    });
    _downListener = stage.addEventListener(rt::EventType::KeyDown, [this](rt::Event& e) {
        if (auto call = _keyDownCallback) call(e.keyCode, e.charCode);
    });
}

void KeyboardUtil::disable() {
    _upListener.disconnect();
    _downListener.disconnect();
    _keyUpCallback = nullptr;
    _keyDownCallback = nullptr;
}

}  // namespace zandrel

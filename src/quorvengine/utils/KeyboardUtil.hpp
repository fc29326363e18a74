#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/display/DisplayFwd.hpp"
#include "runtime/display/EventDispatcher.hpp"

namespace zandrel {

// Relays the hardware keyboard's presses and releases, as standard key codes
// and character codes, to one owner's callbacks between enable and disable.
class KeyboardUtil {
public:
    using KeyCallback = std::function<void(uint32_t keyCode, uint32_t charCode)>;

    static constexpr uint32_t KEY_ZERO = 48, KEY_ONE = 49, KEY_TWO = 50, KEY_THREE = 51, KEY_FOUR = 52,
                              KEY_FIVE = 53, KEY_SIX = 54, KEY_SEVEN = 55, KEY_EIGHT = 56, KEY_NINE = 57;
    static constexpr uint32_t KEY_A = 65, KEY_B = 66, KEY_C = 67, KEY_D = 68, KEY_E = 69, KEY_F = 70, KEY_G = 71,
                              KEY_H = 72, KEY_I = 73, KEY_J = 74, KEY_K = 75, KEY_L = 76, KEY_M = 77, KEY_N = 78,
                              KEY_O = 79, KEY_P = 80, KEY_Q = 81, KEY_R = 82, KEY_S = 83, KEY_T = 84, KEY_U = 85,
                              KEY_V = 86, KEY_W = 87, KEY_X = 88, KEY_Y = 89, KEY_Z = 90;
    static constexpr uint32_t KEY_NUM_ZERO = 96, KEY_NUM_ONE = 97, KEY_NUM_TWO = 98, KEY_NUM_THREE = 99,
                              KEY_NUM_FOUR = 100, KEY_NUM_FIVE = 101, KEY_NUM_SIX = 102, KEY_NUM_SEVEN = 103,
                              KEY_NUM_EIGHT = 104, KEY_NUM_NINE = 105, KEY_NUM_MULTIPLY = 106, KEY_NUM_ADD = 107,
                              KEY_NUM_SUBTRACT = 109, KEY_NUM_DECIMAL = 110, KEY_NUM_DIVIDE = 111;
    static constexpr uint32_t KEY_SEMI_COLON = 186, KEY_EQUAL = 187, KEY_COMMA = 188, KEY_DASH = 189,
                              KEY_PERIOD = 190, KEY_SLASH = 191, KEY_TILDE = 192, KEY_OPEN_SQUARE = 219,
                              KEY_BACK_SLASH = 220, KEY_CLOSE_SQUARE = 221, KEY_SINGLE_QUOTE = 222;

    static KeyboardUtil& instance();
    KeyboardUtil(const KeyboardUtil&) = delete;
    KeyboardUtil& operator=(const KeyboardUtil&) = delete;

    // Listens on `stage` (any container; key events bubble up to the stage)
    // from now on; a second enable replaces the container and the callbacks.
    // Every key-down is relayed, also the platform's repeats of a key held down.
    void enable(rt::Container& stage, KeyCallback keyUpCallback = nullptr, KeyCallback keyDownCallback = nullptr);
    void disable();
    bool isEnabled() const { return _upListener.connected(); }

private:
    KeyboardUtil() = default;

    KeyCallback _keyUpCallback;
    KeyCallback _keyDownCallback;
    rt::Connection _upListener;
    rt::Connection _downListener;
};

}  // namespace zandrel

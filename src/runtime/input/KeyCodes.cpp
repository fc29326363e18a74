/*
 * Translates SDL key symbols in two independent, stateless ways: one gives a number naming the
 * key, the other the character it types. The two differ for the same key: keypad 5 is key code 101
 * but types '5', which is 53. Both give 0 for a symbol they don't cover.
 */
#include "runtime/input/KeyCodes.hpp"

#include <SDL.h>

namespace rt {

// Letters, digits and F1 to F12 are consecutive in SDL, so an offset is enough: F5 is 112 + 4 =
// 116. The other keys have no such common offset and go through the switch.
uint32_t KeyCodes::fromPlatform(int32_t k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint32_t>(65 + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<uint32_t>(48 + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<uint32_t>(112 + (k - SDLK_F1));
    switch (k) {
        case SDLK_KP_0: return 96;
        case SDLK_KP_1: return 97;
        case SDLK_KP_2: return 98;
        case SDLK_KP_3: return 99;
        case SDLK_KP_4: return 100;
        case SDLK_KP_5: return 101;
        case SDLK_KP_6: return 102;
        case SDLK_KP_7: return 103;
        case SDLK_KP_8: return 104;
        case SDLK_KP_9: return 105;
        case SDLK_KP_MULTIPLY: return 106;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_KP_PERIOD: return 110;
        case SDLK_KP_DIVIDE: return 111;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return 13;
        // Left and right modifiers share one code, so a caller can't tell from the result which
        // side was pressed.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return 17;
        case SDLK_LALT:
        case SDLK_RALT: return 18;
        case SDLK_ESCAPE:
        // The system's Back key arrives as Escape, so both run the same handling.
        case SDLK_AC_BACK: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return 46;
        case SDLK_SEMICOLON: return 186;
        case SDLK_EQUALS: return 187;
        case SDLK_COMMA: return 188;
        case SDLK_MINUS: return 189;
        case SDLK_PERIOD: return 190;
        case SDLK_SLASH: return 191;
        case SDLK_BACKQUOTE: return 192;
        case SDLK_LEFTBRACKET: return 219;
        case SDLK_BACKSLASH: return 220;
        case SDLK_RIGHTBRACKET: return 221;
        case SDLK_QUOTE: return 222;
        default: return 0;
    }
}

// Shift changes letters only: 'b' (98) becomes 'A' + 1 = 66, while shift with the 1 key still
// gives '1'.
uint32_t KeyCodes::charFor(int32_t k, bool shift) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<uint32_t>(shift ? 'A' + (k - SDLK_a) : k);
    // SDL places keypad 0 after keypad 9, so it falls outside this range and needs its own test.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<uint32_t>('1' + (k - SDLK_KP_1));
    if (k == SDLK_KP_0) return '0';
    if (k == SDLK_KP_ENTER) return 13;
    // Printable ASCII, enter, backspace, tab and escape type themselves.
    if ((k >= 32 && k < 127) || k == SDLK_RETURN || k == SDLK_BACKSPACE || k == SDLK_TAB || k == SDLK_ESCAPE)
        return static_cast<uint32_t>(k);
    // Arrows, function keys, Delete (127) and the keypad's operators end here.
    return 0;
}

}  // namespace rt

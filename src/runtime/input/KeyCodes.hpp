#pragma once

#include <cstdint>

namespace rt {

// Standard keyboard key codes (letters 65-90, digits 48-57, keypad 96-111,
// arrows 37-40, punctuation 186-222) from the platform's key symbols.
struct KeyCodes {
    static uint32_t fromPlatform(int32_t platformKey);
    // The character a key types (letters in upper case with shift), 0 for none.
    static uint32_t charFor(int32_t platformKey, bool shift);
};

}  // namespace rt

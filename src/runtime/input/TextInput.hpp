#pragma once

#include <cstdint>
#include <string>

#include "runtime/geom/Rect.hpp"

namespace rt {

// The platform's text input: the input method (composition for Cantonese and
// Korean), the soft keyboard where there is one, and the clipboard. Text
// input is on only while an editor holds it; the editor that started it is
// the only one that can stop it.
class TextInput {
public:
    TextInput() = delete;

    // Turns text input on for `owner`, with the input method's candidate
    // window placed by `area` (stage pixels). A second owner takes it over.
    static void start(const void* owner, const Rect& area);
    // Moves the candidate window while `owner` holds text input.
    static void setArea(const void* owner, const Rect& area);
    // Turns text input off when `owner` holds it; otherwise nothing.
    static void stop(const void* owner);
    static bool isActive();
    static const void* owner();
    // When text input was last turned on, in the platform's event ticks.
    static uint32_t startedAt();

    // The clipboard's text (empty when there is none).
    static std::string clipboardText();
    static void setClipboardText(const std::string& text);
};

}  // namespace rt

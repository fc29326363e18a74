/*
 * Keeps one current holder of SDL's text input, in file-level state shared by all callers.
 * Starting replaces the holder unconditionally; moving the area or stopping works only for the
 * holder, so a late stop from a displaced owner can't end its successor's input.
 */
#include "runtime/input/TextInput.hpp"

#include <SDL.h>

#include <cmath>

namespace rt {

namespace {

const void* holder = nullptr;
// Stopping leaves this value in place.
uint32_t startTicks = 0;

// Rounds the origin down and the size up: x 10.6 with width 5.2 gives 10 and 6.
SDL_Rect toSdl(const Rect& r) {
    return {static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
            static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
}

}  // namespace

void TextInput::start(const void* owner, const Rect& area) {
    holder = owner;
    SDL_Rect r = toSdl(area);
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
    startTicks = SDL_GetTicks();
}

void TextInput::setArea(const void* owner, const Rect& area) {
    if (owner != holder || !holder) return;
    SDL_Rect r = toSdl(area);
    SDL_SetTextInputRect(&r);
}

void TextInput::stop(const void* owner) {
    // The second test matters for a null owner, which would otherwise match an empty holder.
    if (owner != holder || !holder) return;
    holder = nullptr;
    SDL_StopTextInput();
}

bool TextInput::isActive() { return holder != nullptr && SDL_IsTextInputActive() == SDL_TRUE; }

const void* TextInput::owner() { return holder; }

uint32_t TextInput::startedAt() { return startTicks; }

std::string TextInput::clipboardText() {
    if (!SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string out(text);
    // SDL allocated this buffer, so it goes back through SDL_free, after the copy.
    SDL_free(text);
    return out;
}

void TextInput::setClipboardText(const std::string& text) { SDL_SetClipboardText(text.c_str()); }

}  // namespace rt

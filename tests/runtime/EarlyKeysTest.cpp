// Keys typed right after a tap on a text field, read by the platform before
// the field turned text input on, still reach the field.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "runtime/app/App.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/TextEditor.hpp"

namespace {

void pushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(EarlyKeys, KeysReadBeforeTheEditorTookTheFocusAreTypedOnceAndInOrder) {
    rt::AppOptions options;
    options.headless = false;
    options.width = 320;
    options.height = 240;
    rt::App app(options);
    auto editor = std::make_shared<rt::TextEditor>(200, 40);
    app.stage().addChild(editor);
    int frames = 0;
    rt::Connection driver = app.stage().addEventListener(rt::EventType::EnterFrame, [&](rt::Event&) {
        switch (++frames) {
            case 1:
                // Read while text input is off: no text events of their own.
                pushKey(SDLK_1);
                pushKey(SDLK_a, KMOD_LSHIFT);
                pushKey(SDLK_1, KMOD_LSHIFT);  // the layout decides what this types: left out
                pushKey(SDLK_SPACE);
                editor->beginEditing();  // the tap on the field, in the same batch
                break;
            case 2:
                SDL_Delay(3);
                // Read after the start, with the text event the platform makes.
                pushKey(SDLK_2);
                pushText("2");
                break;
            default: app.quit();
        }
    });
    app.run();
    EXPECT_EQ(editor->text(), "1A 2");
    editor->endEditing();
}

}  // namespace

// What ends the frame loop: the window's close, the platform's quit event and
// the termination signals, each delivered while the loop runs.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "runtime/app/App.hpp"

namespace {

constexpr int GIVE_UP_AFTER_FRAMES = 60;

// Runs the loop of an App with a window (SDL's dummy driver), calls `deliver`
// on the first frame, and returns the frames it took to end.
int framesUntilTheLoopEnds(const std::function<void()>& deliver) {
    rt::AppOptions options;
    options.headless = false;
    options.width = 320;
    options.height = 240;
    rt::App app(options);
    int frames = 0;
    rt::Connection counting = app.stage().addEventListener(rt::EventType::EnterFrame, [&](rt::Event&) {
        if (++frames == 1) deliver();
        if (frames > GIVE_UP_AFTER_FRAMES) app.quit();
    });
    app.run();
    return frames;
}

void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

TEST(Quit, TheWindowsCloseTheQuitEventAndTerminationSignalsEndTheLoop) {
    rt::App::quitOnTerminationSignals();
    struct Case {
        const char* label;
        std::function<void()> deliver;
    } cases[] = {
        {"window close",
         [] {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             e.window.event = SDL_WINDOWEVENT_CLOSE;
             e.window.windowID = 1;
             push(e);
         }},
        {"quit event",
         [] {
             SDL_Event e{};
             e.type = SDL_QUIT;
             push(e);
         }},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGINT", [] { std::raise(SIGINT); }},
    };
    for (const auto& c : cases) {
        // Ended on the next frame, the one whose events hold what was delivered.
        EXPECT_EQ(framesUntilTheLoopEnds(c.deliver), 2) << c.label;
    }
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/app/Clock.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/event/CallbackList.hpp"

struct SDL_Window;

namespace rt {

class Renderer;
class TweenEngine;
class InputRouter;
class Timer;

struct AppOptions {
    int width = 960;
    int height = 640;
    bool headless = false;  // software renderer on a surface, no window
    std::string title;  // of the window
    // False: a window without an accelerated renderer still draws through SDL's
    // software renderer instead of the compositor (benchmarks compare the two).
    bool compositeUnaccelerated = true;
    // The clock frames run on; null means real time. Stepped runs pass a ManualClock.
    std::shared_ptr<Clock> clock;
};

// The window (or headless surface), the stage and the frame loop. A frame:
// input events are dispatched; EnterFrame runs; tweens, delayed calls and
// timers advance; the pumps (network, sound completions) run; the stage is
// drawn and presented. One App exists at a time.
class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The running application; it must exist.
    static App& current();
    static bool exists();

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
    Clock& clock() { return *clock_; }
    // Milliseconds since the application started, on its clock.
    int64_t timer() const;
    bool headless() const { return options_.headless; }
    // Whether frames are composited in memory (headless, or a window without acceleration).
    bool composited() const;
    // The window, null when headless.
    SDL_Window* window() const { return window_; }
    uint64_t frameCount() const { return frames_; }
    // The largest bitmap side the renderer can draw.
    int maxBitmapSide() const;

    TweenEngine& tweens() { return *tweens_; }
    InputRouter& input() { return *input_; }

    // Runs one frame at the clock's present time.
    void runFrame();
    // Stepped runs: moves the ManualClock on by `ms` and runs one frame.
    void step(int64_t ms);
    // Real time: runs frames at the stage's frame rate until quit() or the window closes.
    void run();
    void quit() { quitting_ = true; }
    // From now on SIGINT and SIGTERM end run() through the quit event a
    // closed window sends, also when they arrive before an App exists.
    static void quitOnTerminationSignals();

    // Draws the stage and writes the frame as PNG. False (with a message on stderr) on failure.
    bool screenshot(const std::string& path);
    // Draws the stage without presenting it (headless frames are drawn only on demand).
    void draw();
    // Draws the stage and returns its pixels (null when they cannot be read).
    std::shared_ptr<class BitmapData> grabFrame();

    // Work that runs once a frame after the tweens (network, sound completions).
    [[nodiscard]] Connection addPump(std::function<void()> pump);

    // A hint that this is a good moment to release memory; nothing to do here.
    void collectGarbageHint() {}

    // The application going to the background and coming back, as the
    // platform reports it; tests call them directly.
    void enterBackground();
    void enterForeground();

    // Timers register themselves.
    void addTimer(Timer* timer);
    void removeTimer(Timer* timer);

private:
    void pollPlatformEvents();

    AppOptions options_;
    std::shared_ptr<Clock> clock_;
    int64_t startMs_ = 0;
    std::shared_ptr<Stage> stage_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<TweenEngine> tweens_;
    std::unique_ptr<InputRouter> input_;
    std::vector<Timer*> timers_;
    CallbackList<> pumps_;
    uint64_t frames_ = 0;
    bool quitting_ = false;
    bool inBackground_ = false;
    SDL_Window* window_ = nullptr;
};

}  // namespace rt

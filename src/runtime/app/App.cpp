/*
 * Runs the program's frame loop on top of SDL. The constructor starts SDL, opens the window unless
 * headless, then builds the renderer, stage, tween engine and input router; the destructor takes
 * them down in an order that respects who uses whom. In each frame platform events become calls on
 * the input router or background and foreground events on the stage, then listeners, tweens,
 * timers and pumps run in that order before drawing. Termination signals only set a flag, which
 * the next poll turns into an ordinary quit event.
 */
#include "runtime/app/App.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "runtime/input/InputRouter.hpp"
#include "runtime/input/KeyCodes.hpp"
#include "runtime/input/TextInput.hpp"
#include "runtime/render/Renderer.hpp"
#include "runtime/tween/Timer.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace rt {

namespace {
// Set as the constructor's last step and cleared as the destructor's first, so current() throws
// while an App is being built or torn down.
App* currentApp = nullptr;
// A signal handler may portably write little more than a volatile sig_atomic_t, so the handler
// does nothing else and pollPlatformEvents acts on the flag.
volatile std::sig_atomic_t terminationRequested = 0;

extern "C" void onTerminationSignal(int) { terminationRequested = 1; }

// A key pressed just before an editor took the focus (read in the same batch
// as the tap on the field, while text input was still off) comes with no text
// of its own: its character is typed from the key, where the key tells it.
std::string textOfKeyReadBeforeTextInput(const SDL_KeyboardEvent& key) {
    // Repeats are left out, and so is a key stamped later than the start of text input.
    if (key.repeat || !TextInput::isActive() || key.timestamp > TextInput::startedAt()) return {};
    const SDL_Keysym& k = key.keysym;
    if (k.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) return {};
    const bool letter = k.sym >= SDLK_a && k.sym <= SDLK_z;
    // Caps Lock and Shift cancel each other: either one alone gives a capital, both together a
    // small letter.
    const bool upper = ((k.mod & KMOD_SHIFT) != 0) != ((k.mod & KMOD_CAPS) != 0);
    // A shifted symbol depends on the keyboard's layout, which the key does not tell.
    if (!letter && (k.mod & KMOD_SHIFT)) return {};
    const uint32_t ch = KeyCodes::charFor(k.sym, letter && upper);
    // Only printable ASCII passes, so Enter (13) and Delete (127) yield no text and the cast to
    // char loses nothing.
    if (ch < 32 || ch >= 127) return {};
    // A key read after the start has its own text event right behind it.
    SDL_Event next;
    // Peeking leaves the event in the queue, so the main loop still delivers its text.
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT)
        return {};
    return std::string(1, static_cast<char>(ch));
}

}  // namespace

void App::quitOnTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Restarts system calls that the signal interrupts, where the system allows it, instead of
    // having them fail with EINTR.
    action.sa_flags = SA_RESTART;
    // SDL installs its own handlers only where none is set, so these stay.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

App::App(AppOptions options) : options_(std::move(options)) {
    if (currentApp) throw std::logic_error("only one App may exist at a time");
    if (options_.width <= 0 || options_.height <= 0) throw std::invalid_argument("App: the window size must be positive");
    clock_ = options_.clock ? options_.clock : std::make_shared<SteadyClock>();
    startMs_ = clock_->nowMs();

    // A video driver already chosen in the environment wins over the dummy one.
    if (options_.headless && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // Touch input is handled from finger events; the mouse copies would double it.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw std::runtime_error(std::string("cannot start SDL: ") + SDL_GetError());
    // A constructor that throws never reaches its destructor, so the window and SDL are released
    // here by hand.
    try {
        if (!options_.headless) {
            window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options_.width, options_.height, SDL_WINDOW_SHOWN);
            if (!window_) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        }
        renderer_ = std::make_unique<Renderer>(window_, options_.width, options_.height, options_.compositeUnaccelerated);
    } catch (...) {
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        throw;
    }
    stage_ = std::make_shared<Stage>(options_.width, options_.height);
    tweens_ = std::make_unique<TweenEngine>();
    input_ = std::make_unique<InputRouter>(*stage_);
    SDL_StopTextInput();  // text input is on only while an editor has focus
    // Last, so that a constructor that fails leaves no pointer to a half-built App.
    currentApp = this;
}

App::~App() {
    currentApp = nullptr;
    // Loops over a copy, because removeTimer may change timers_ while a timer is being stopped.
    for (Timer* t : std::vector<Timer*>(timers_)) t->stop();
    // The router was built on a reference to the stage, so it goes before the stage does. The
    // renderer likewise goes before its window, and SDL itself comes last.
    input_.reset();
    tweens_.reset();
    stage_->removeChildren();
    stage_.reset();
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

App& App::current() {
    if (!currentApp) throw std::logic_error("no App is running");
    return *currentApp;
}

bool App::exists() { return currentApp != nullptr; }

int App::maxBitmapSide() const { return renderer_->maxBitmapSide(); }

bool App::composited() const { return renderer_->composited(); }

int64_t App::timer() const { return clock_->nowMs() - startMs_; }

Connection App::addPump(std::function<void()> pump) { return pumps_.add(std::move(pump)); }

void App::addTimer(Timer* timer) {
    // Adding a timer twice keeps one entry, so it is polled once a frame.
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) timers_.push_back(timer);
}

void App::removeTimer(Timer* timer) { std::erase(timers_, timer); }

void App::enterBackground() {
    // One switch to the background can be reported several times (WILLENTER, DIDENTER, minimised);
    // the flag lets only the first reach the stage.
    if (inBackground_) return;
    inBackground_ = true;
    Event e{EventType::Deactivate};
    e.target = e.currentTarget = stage_.get();
    stage_->notifyListeners(e);
}

void App::enterForeground() {
    if (!inBackground_) return;
    inBackground_ = false;
    Event e{EventType::Activate};
    e.target = e.currentTarget = stage_.get();
    stage_->notifyListeners(e);
}

void App::pollPlatformEvents() {
    SDL_Event ev;
    if (terminationRequested) {
        // Cleared before the quit event is pushed, so a signal that arrives later is noticed at a
        // later poll.
        terminationRequested = 0;
        SDL_zero(ev);
        ev.type = SDL_QUIT;
        SDL_PushEvent(&ev);
    }
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT: quitting_ = true; break;
            case SDL_MOUSEBUTTONDOWN:
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                    input_->pointerDown(ev.button.x, ev.button.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                    input_->pointerUp(ev.button.x, ev.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID) input_->pointerMove(ev.motion.x, ev.motion.y);
                break;
            case SDL_MOUSEWHEEL:
                // Each wheel notch scales by 1.1 about the pointer: two notches up give 1.21, one
                // notch down about 0.91.
                if (ev.wheel.which != SDL_TOUCH_MOUSEID && ev.wheel.y != 0)
                    input_->zoom(stage_->mouseX(), stage_->mouseY(), std::pow(1.1, ev.wheel.y));
                break;
            case SDL_FINGERDOWN:
                // SDL gives finger positions as fractions of the window, so 0.5 across a width of
                // 960 becomes 480.
                input_->fingerDown(ev.tfinger.fingerId, ev.tfinger.x * options_.width, ev.tfinger.y * options_.height);
                break;
            case SDL_FINGERMOTION:
                input_->fingerMove(ev.tfinger.fingerId, ev.tfinger.x * options_.width, ev.tfinger.y * options_.height);
                break;
            case SDL_FINGERUP:
                input_->fingerUp(ev.tfinger.fingerId, ev.tfinger.x * options_.width, ev.tfinger.y * options_.height);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const SDL_Keysym& k = ev.key.keysym;
                bool shift = k.mod & KMOD_SHIFT, ctrl = k.mod & KMOD_CTRL, alt = k.mod & KMOD_ALT;
                uint32_t code = KeyCodes::fromPlatform(k.sym), ch = KeyCodes::charFor(k.sym, shift);
                if (ev.type == SDL_KEYDOWN) {
                    input_->keyDown(code, ch, shift, ctrl, alt, ev.key.repeat != 0);
                    // The key event goes first and the recovered character after it, the order in
                    // which SDL sends a key and its text.
                    if (std::string late = textOfKeyReadBeforeTextInput(ev.key); !late.empty()) input_->textInput(late);
                } else
                    input_->keyUp(code, ch, shift, ctrl, alt);
                break;
            }
            case SDL_TEXTINPUT: input_->textInput(ev.text.text); break;
            case SDL_TEXTEDITING: input_->textEditing(ev.edit.text, ev.edit.start); break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND: enterBackground(); break;
            case SDL_APP_WILLENTERFOREGROUND:
            case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) enterBackground();
                if (ev.window.event == SDL_WINDOWEVENT_RESTORED) enterForeground();
                if (ev.window.event == SDL_WINDOWEVENT_CLOSE) quitting_ = true;
                break;
            default: break;
        }
    }
}

void App::runFrame() {
    ++frames_;
    pollPlatformEvents();
    Event e{EventType::EnterFrame};
    e.target = e.currentTarget = stage_.get();
    stage_->notifyListeners(e);
    // Read after the EnterFrame listeners, so tweens and timers share one time that includes what
    // the listeners spent.
    int64_t now = clock_->nowMs();
    tweens_->advance(now);
    // A timer's poll may add or remove timers. The copy keeps the loop valid, the lookup skips one
    // removed earlier in this pass, and one added now waits for the next frame.
    for (Timer* t : std::vector<Timer*>(timers_))
        if (std::find(timers_.begin(), timers_.end(), t) != timers_.end()) t->poll(now);
    pumps_.call(0);
    // Headless frames are drawn only when a picture is asked for.
    if (!options_.headless) {
        draw();
        renderer_->present();
    }
}

void App::draw() { renderer_->drawStage(*stage_); }

void App::step(int64_t ms) {
    auto* manual = dynamic_cast<ManualClock*>(clock_.get());
    if (!manual) throw std::logic_error("App::step needs a ManualClock");
    manual->advance(ms);
    runFrame();
}

void App::run() {
    // Pacing uses its own real clock, so the frame rate holds even when the App runs on another
    // clock.
    SteadyClock wall;
    while (!quitting_) {
        int64_t begin = wall.nowMs();
        runFrame();
        // At 40 frames a second the budget is 25 ms, and a frame that took 10 sleeps for 15. A
        // rate below 1 counts as 1, which also avoids dividing by zero.
        double budget = 1000.0 / std::max(1.0, stage_->frameRate);
        int64_t spent = wall.nowMs() - begin;
        if (spent < budget) SDL_Delay(static_cast<uint32_t>(budget - static_cast<double>(spent)));
    }
}

BitmapDataPtr App::grabFrame() {
    draw();
    return renderer_->readPixels();
}

bool App::screenshot(const std::string& path) {
    BitmapDataPtr frame = grabFrame();
    if (!frame) {
        std::fprintf(stderr, "cannot read the frame for %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    std::error_code ec;
    std::filesystem::path p(path);
    // An error here is not reported by itself; the result of writePng decides what the caller
    // gets.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    return frame->writePng(path);
}

}  // namespace rt

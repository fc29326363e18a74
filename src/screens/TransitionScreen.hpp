#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/IScreen.hpp"

namespace zandrel {

class TextDisplay;

// The only way from one screen to the next: a black circle closes over the
// screens in 1 s while a loading text fades in; the old screen is removed,
// the new one built and shown; the circle opens again in 1 s. One switch runs
// at a time: a request made while one runs waits until it has finished (only
// the latest waiting request is kept).
class TransitionScreen {
public:
    static constexpr const char* LOC_LOADING = "vtStr283";

    enum class State { Idle, Closing, Building, WaitingOneFrame, ShownUnderMask, Opening };

    static TransitionScreen& instance();

    // Remembers the container of every screen and builds the circle and the loading text.
    void init(const std::shared_ptr<rt::Container>& parent);
    // Rebuilds the circle and the loading text in the language now current.
    void reInit();
    void loadNextScreen(IScreenPtr screen, ScreenData data = nullptr);
    void pause();
    void resume();

    State state() const { return _state; }
    const IScreenPtr& currentScreen() const { return _currentScreen; }
    // Called at the end of every switch, once the circle is open (the e2e harness photographs screens there).
    // Runs at the end of every switch, before the listener (Main wires the achievement check here).
    void setSwitchDoneHook(std::function<void()> hook) { _switchDoneHook = std::move(hook); }
    void setSwitchEndListener(std::function<void(const IScreenPtr&)> listener) { _switchEndListener = std::move(listener); }
    // Forgets the screens and the parent (the application is shutting down).
    void reset();

private:
    TransitionScreen() = default;
    void startSwitch();
    void onCircleClosed();
    void onReady();
    void onFrame();
    void onCircleOpen();
    void setInput(bool on);

    IScreenPtr _previousScreen;
    IScreenPtr _currentScreen;
    ScreenData _data;
    std::shared_ptr<rt::Container> _parent;
    std::shared_ptr<rt::Shape> _transition;
    std::shared_ptr<TextDisplay> _loadingText;
    int _counter = 0;

    State _state = State::Idle;
    struct Request {
        IScreenPtr screen;
        ScreenData data;
    };
    std::optional<Request> _pending;
    rt::Connection _frameListener;
    bool _readyReported = false;
    std::function<void()> _switchDoneHook;
    std::function<void(const IScreenPtr&)> _switchEndListener;
    rt::Connection _languageHook;
};

}  // namespace zandrel

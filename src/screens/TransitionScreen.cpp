/*
 * Runs a screen switch as a chain of callbacks: startSwitch shrinks the circle that masks the
 * parent, onCircleClosed swaps the screens, the new screen's ready report leads to onReady, and
 * two frame events later the circle grows until onCircleOpen ends the switch. _state guards the
 * entry: outside Idle a request waits in _pending, and onCircleOpen starts it. init must run
 * before the first request, because it makes the parent, circle and text that startSwitch uses.
 */
#include "screens/TransitionScreen.hpp"

#include <cmath>

#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

TransitionScreen& TransitionScreen::instance() {
    static TransitionScreen screen;
    return screen;
}

// reInit comes through here again, so the language hook is added only when none is connected;
// otherwise each change of language would add one more.
void TransitionScreen::init(const std::shared_ptr<rt::Container>& parent) {
    _parent = parent;
    // The loading text follows a change of language at once.
    if (!_languageHook.connected()) _languageHook = LanguageSelector::addLanguageChangeHook([this] { reInit(); });
    const GlobalUtil& g = GlobalUtil::instance();
    double w = g.fullScreenWidth, h = g.fullScreenHeight;

    _transition = std::make_shared<rt::Shape>();
    _transition->beginFill(0x000000);
    // The radius is half the screen's diagonal, so the open circle reaches the corners: at 800 x
    // 600 it is 500.
    _transition->drawCircle(0, 0, std::sqrt((w / 2) * (w / 2) + (h / 2) * (h / 2)));
    _transition->endFill();
    _transition->x = w / 2;
    _transition->y = h / 2;

    _loadingText = std::make_shared<TextDisplay>(LOC_LOADING, 50, 0xFFFFFF, g.scaleFactor);
    double tw = _loadingText->width(), th = _loadingText->height();
    _loadingText->x = w - tw / 2 - 50 * g.scaleFactor;
    _loadingText->y = h - th / 2 - 50 * g.scaleFactor;
    _loadingText->alpha = 0;
}

void TransitionScreen::reInit() {
    if (_transition) _transition->removeFromParent();
    if (_loadingText) _loadingText->removeFromParent();
    if (_parent) init(_parent);
}

void TransitionScreen::loadNextScreen(IScreenPtr screen, ScreenData data) {
    if (_state != State::Idle) {
        _pending = Request{std::move(screen), std::move(data)};
        return;
    }
    _currentScreen = std::move(screen);
    _data = std::move(data);
    startSwitch();
}

void TransitionScreen::startSwitch() {
    rt::Stage& stage = rt::App::current().stage();
    _state = State::Closing;
    _readyReported = false;
    _transition->scaleX = _transition->scaleY = 1;
    stage.addChild(_transition);
    _parent->setMask(_transition);
    rt::Tween::to(_transition, 1.0, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}}, {.onComplete = [this] { onCircleClosed(); }});
    stage.addChild(_loadingText);
    rt::Tween::to(_loadingText, 1.0, {{rt::Prop::Alpha, 1}});
    setInput(false);
}

void TransitionScreen::onCircleClosed() {
    if (_previousScreen) _previousScreen->remove();
    // From here until the next switch _previousScreen is the new screen; the ready check and
    // onFrame rely on that.
    _previousScreen = _currentScreen;
    rt::App::current().collectGarbageHint();
    // Set before init, because a screen may report ready from inside it and onReady then moves the
    // state on.
    _state = State::Building;
    // The callback holds the screen weakly: a screen that keeps its callback
    // would otherwise keep itself alive after it is gone.
    std::weak_ptr<IScreen> building = _currentScreen;
    _currentScreen->init([this, building] {
        // Only the screen being built may report, and only once.
        const IScreenPtr screen = building.lock();
        if (screen && screen == _previousScreen && !_readyReported) onReady();
    }, _data);
}

void TransitionScreen::onReady() {
    _readyReported = true;
    _data = nullptr;
    _counter = 1;
    _state = State::WaitingOneFrame;
    _frameListener = rt::App::current().stage().addEventListener(rt::EventType::EnterFrame, [this](rt::Event&) { onFrame(); });
}

// The first pass shows the screen while the mask is still shut and the second starts the opening,
// so the screen gets a frame before it is seen.
void TransitionScreen::onFrame() {
    if (_counter == 1) {
        _previousScreen->show(*_parent);
        _counter = 2;
        _state = State::ShownUnderMask;
        return;
    }
    rt::App& app = rt::App::current();
    rt::Tween::to(_loadingText, 1.0, {{rt::Prop::Alpha, 0}});
    rt::Tween::to(_transition, 1.0, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}}, {.onComplete = [this] { onCircleOpen(); }});
    // Left connected, the listener would start both tweens again on the next frame.
    _frameListener.disconnect();
    setInput(true);
    _state = State::Opening;
    app.collectGarbageHint();
}

void TransitionScreen::onCircleOpen() {
    _transition->removeFromParent();
    _parent->setMask(nullptr);
    _loadingText->removeFromParent();
    // Idle is set before the hooks run, so a hook may start a switch at once; a waiting request is
    // then queued again.
    _state = State::Idle;
    if (_switchDoneHook) _switchDoneHook();
    if (_switchEndListener) _switchEndListener(_previousScreen);
    if (_pending) {
        Request next = std::move(*_pending);
        _pending.reset();
        loadNextScreen(std::move(next.screen), std::move(next.data));
    }
}

void TransitionScreen::setInput(bool on) {
    _parent->pointerEnabled = on;
    _parent->pointerChildren = on;
}

// A screen that is both current and waiting is paused once, not twice.
void TransitionScreen::pause() {
    // The screen most recently requested, and the one whose switch is still running.
    if (_pending && _pending->screen != _currentScreen) _pending->screen->pause();
    if (_currentScreen) _currentScreen->pause();
}

void TransitionScreen::resume() {
    if (_pending && _pending->screen != _currentScreen) _pending->screen->resume();
    if (_currentScreen) _currentScreen->resume();
}

void TransitionScreen::reset() {
    _frameListener.disconnect();
    if (_transition) rt::Tween::teardown(*_transition);
    if (_loadingText) rt::Tween::teardown(*_loadingText);
    // With no previous screen, a ready report that comes late matches nothing and is ignored.
    _previousScreen.reset();
    _currentScreen.reset();
    _pending.reset();
    _parent.reset();
    _transition.reset();
    _loadingText.reset();
    _data = nullptr;
    _state = State::Idle;
    _switchDoneHook = nullptr;
    _switchEndListener = nullptr;
    _languageHook.disconnect();
}

}  // namespace zandrel

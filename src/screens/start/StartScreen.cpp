#include "screens/start/StartScreen.hpp"

#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/Notification.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/start/LoginPopUp.hpp"

namespace zandrel {

std::shared_ptr<rt::Container> StartScreen::piece(const char* name) const {
    return _main ? std::static_pointer_cast<rt::Container>(_main->childByName(name)) : nullptr;
}

void StartScreen::init(std::function<void()> ready, const ScreenData&) {
    const GlobalUtil& g = GlobalUtil::instance();
    _main = std::make_shared<rt::Container>();
    ScreenLayout::place(*_main, LAYOUT);
    // The band and the manager wait off the screen until their entrance.
    const auto band = this->band(), manager = this->manager();
    _bandY = band->y;
    band->y = g.fullScreenHeight + band->height() / 2;
    _managerX = manager->x;
    manager->x = g.fullScreenWidth + manager->width() / 2;
    buildTapText();

    if (LANG_SELECTOR) {
        _selector = std::make_shared<LanguageSelector>();
        _selector->name = NAME.selector;
        _selector->x = _selector->y = SELECTOR_MARGIN * g.scaleFactor;
        _languageChange = _selector->onChange([this] { buildTapText(); });
        _main->addChild(_selector);
    }

    // The selector stops its own clicks, so none of them reaches this.
    _tapListener = _main->addEventListener(rt::EventType::Click, [this](rt::Event&) { onTap(); });
    _state = State::Built;
    ready();
}

void StartScreen::buildTapText() {
    const double sf = GlobalUtil::instance().scaleFactor;
    int index = -1;
    if (_tapText) {
        rt::Tween::killAllOf(_tapText.get());
        index = _main->childIndex(_tapText.get());
        _tapText->removeFromParent();
    }
    _tapText = std::make_shared<TextDisplay>(LOC_TAPTOSTART, TAP_TEXT_SIZE, 0xFFFFFF, sf, 0.7, true, TAP_TEXT_MAX_WIDTH);
    _tapText->name = NAME.tapText;
    // Placed by the text itself: the plate reaches into the margin below it.
    placeTapText();
    _tapText->addPlate("tapPlate", TAP_PLATE_RGB, TAP_PLATE_ALPHA, TAP_PLATE_PAD * sf, TAP_PLATE_CORNER * sf);
    if (index >= 0)
        _main->addChildAt(_tapText, index);
    else
        _main->addChild(_tapText);
}

void StartScreen::placeTapText() {
    const GlobalUtil& g = GlobalUtil::instance();
    // The text's origin is its centre; its lower edge (shadow included) rests on the line.
    const rt::Rect own = _tapText->getBounds(_tapText.get());
    _tapText->x = g.fullScreenWidth / 2.0;
    _tapText->y = g.fullScreenHeight - TAP_TEXT_BOTTOM * g.scaleFactor - (own.y + own.height);
}

void StartScreen::show(rt::Container& parent) {
    _parent = &parent;
    parent.addChild(_main);
    _state = State::Entering;
    SoundUtil::playBGM(BGM_HUB);
    const auto logo = this->logo(), band = this->band(), manager = this->manager();

    logo->scaleX = logo->scaleY = 0;
    logo->alpha = 0;
    rt::Tween::to(logo, 1.0, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}, {rt::Prop::Alpha, 1}},
                  {.delay = 1.0, .ease = rt::Ease::BackOut});

    band->alpha = 0;
    rt::Tween::to(band, 0.8, {{rt::Prop::Y, _bandY}, {rt::Prop::Alpha, 1}}, {.delay = 1.8, .ease = rt::Ease::CubicOut});

    manager->alpha = 0;
    rt::Tween::to(manager, 0.5, {{rt::Prop::X, _managerX}, {rt::Prop::Alpha, 1}},
                  {.delay = 2.2, .ease = rt::Ease::CubicInOut});

    _tapText->alpha = 0;
    rt::Tween::to(_tapText, 2.0, {{rt::Prop::Alpha, 1}}, {.delay = 3.0, .ease = rt::Ease::CubicOut});

    // Owned by the screen's root, so that the teardown in remove stops it too.
    rt::Tween::delayedCall(_main.get(), TAP_ACCEPTED_AFTER, [this] { _state = State::WaitingForTap; });
    if (rt::KeyValueStore::takeSetAside()) Notification::addNotification(DisplayableText{LOC_STORE_SET_ASIDE});
}

void StartScreen::onTap() {
    if (_state != State::WaitingForTap || !_parent) return;  // still entering: the tap does nothing
    rt::Analytics::event("startScreen", "start");
    _state = State::LoginShown;  // one tap a visit
    _tapListener.disconnect();
    _login = std::make_shared<LoginPopUp>();
    _login->show(*_parent);
    leave();
    // The language stays as it is until the title is loaded again.
    _languageChange.disconnect();
    if (_selector) {
        _selector->remove();
        _selector.reset();
    }
}

void StartScreen::leave() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double w = g.fullScreenWidth, h = g.fullScreenHeight;
    const auto logo = this->logo(), band = this->band(), manager = this->manager();
    // The tap text's fade-in may not have begun yet; it must not come back after the exit.
    for (const void* piece : {static_cast<const void*>(logo.get()), static_cast<const void*>(band.get()),
                              static_cast<const void*>(manager.get()), static_cast<const void*>(_tapText.get())})
        rt::Tween::killAllOf(piece);
    rt::Tween::to(logo, EXIT_SECONDS, {{rt::Prop::X, -logo->width() / 2}}, {.ease = rt::Ease::BackIn});
    rt::Tween::to(band, EXIT_SECONDS, {{rt::Prop::X, w + band->width() / 2}}, {.ease = rt::Ease::BackIn});
    rt::Tween::to(manager, EXIT_SECONDS, {{rt::Prop::Y, h + manager->height() / 2}}, {.ease = rt::Ease::BackIn});
    // The background stays behind the login panel.
    rt::Tween::to(_tapText, EXIT_SECONDS, {{rt::Prop::Alpha, 0}},
                  {.ease = rt::Ease::CubicOut, .onComplete = [this] {
                       for (const char* name : {NAME.logo, NAME.band, NAME.manager, NAME.tapText})
                           if (auto piece = _main->childByName(name)) piece->removeFromParent();
                   }});
}

// The title's sound (the hub music) is not part of the game yet.
void StartScreen::remove() {
    if (_login) _login->remove();
    _login.reset();
    if (_selector) _selector->remove();
    if (_main) rt::Tween::teardown(*_main);
    // The connections end with what they listen to.
    _main.reset();
    _tapText.reset();
    _selector.reset();
    _parent = nullptr;
    _state = State::Removed;
}

}  // namespace zandrel

#include "screens/start/StartScreen.hpp"

#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

std::shared_ptr<rt::Container> StartScreen::picture(const std::string& art, double scale, bool snapDown) {
    auto box = std::make_shared<rt::Container>();
    auto clip = rt::ArtLibrary::load(art);
    if (auto item = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, scale, scale, snapDown)) {
        // Smoothed, so that the logo's growing and the slides stay clean.
        auto bitmap = std::make_shared<rt::Bitmap>(item->bitmapData, true);
        bitmap->x = -item->xOrigin;
        bitmap->y = -item->yOrigin;
        box->addChild(bitmap);
    }
    return box;
}

void StartScreen::init(std::function<void()> ready, const ScreenData&) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double w = g.fullScreenWidth, h = g.fullScreenHeight, sf = g.scaleFactor;
    _main = std::make_shared<rt::Container>();

    _background = picture(ART_BACKGROUND, g.bgScaleFactor, true);
    _background->x = w / 2;
    _background->y = h / 2;

    _band = picture(ART_BAND, sf, false);
    _band->x = w / 2 + BAND_X * sf;
    _bandY = h - BAND_BOTTOM * sf;
    _band->y = h + _band->height() / 2;  // waits below the bottom edge

    _manager = picture(ART_MANAGER, sf, false);
    _managerX = w - MANAGER_RIGHT * sf;
    _manager->x = w + _manager->width() / 2;  // waits beyond the right edge
    _manager->y = h / 2 + MANAGER_Y * sf;

    _logo = picture(ART_LOGO, sf, false);
    _logo->x = w / 2;
    _logo->y = h / 2 + LOGO_Y * sf;

    for (const auto& piece : {_background, _band, _manager, _logo}) _main->addChild(piece);
    buildTapText();

    if (LANG_SELECTOR) {
        _selector = std::make_shared<LanguageSelector>();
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
    placeTapText();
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

    _logo->scaleX = _logo->scaleY = 0;
    _logo->alpha = 0;
    rt::Tween::to(_logo, 1.0, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}, {rt::Prop::Alpha, 1}},
                  {.delay = 1.0, .ease = rt::Ease::BackOut});

    _band->alpha = 0;
    rt::Tween::to(_band, 0.8, {{rt::Prop::Y, _bandY}, {rt::Prop::Alpha, 1}}, {.delay = 1.8, .ease = rt::Ease::CubicOut});

    _manager->alpha = 0;
    rt::Tween::to(_manager, 0.5, {{rt::Prop::X, _managerX}, {rt::Prop::Alpha, 1}},
                  {.delay = 2.2, .ease = rt::Ease::CubicInOut});

    _tapText->alpha = 0;
    rt::Tween::to(_tapText, 2.0, {{rt::Prop::Alpha, 1}}, {.delay = 3.0, .ease = rt::Ease::CubicOut});

    rt::Tween::delayedCall(this, TAP_ACCEPTED_AFTER, [this] { _state = State::WaitingForTap; });
}

void StartScreen::onTap() {
    if (_state != State::WaitingForTap) return;  // still entering: the tap does nothing
    // An accepted tap is to open the login pop-up, which the game does not have
    // yet; until then it has no effect.
}

// The title's sound (the hub music) is not part of the game yet.
void StartScreen::pause() {
    SoundUtil::stopAllSFX();
    SoundUtil::stopBGM();
}

void StartScreen::resume() { SoundUtil::playBGM(BGM_HUB); }

void StartScreen::remove() {
    rt::Tween::killAllOf(this);
    _tapListener.disconnect();
    _languageChange.disconnect();
    if (_selector) _selector->remove();
    for (const std::shared_ptr<rt::DisplayObject>& piece :
         std::initializer_list<std::shared_ptr<rt::DisplayObject>>{_background, _logo, _band, _manager, _tapText}) {
        if (!piece) continue;
        rt::Tween::killAllOf(piece.get());
        piece->removeFromParent();
    }
    if (_main) _main->removeFromParent();
    _main.reset();
    _background.reset();
    _logo.reset();
    _band.reset();
    _manager.reset();
    _tapText.reset();
    _selector.reset();
    _parent = nullptr;
    _state = State::Removed;
}

}  // namespace zandrel

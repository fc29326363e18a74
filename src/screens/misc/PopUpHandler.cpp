/*
 * Builds one box off the display and reuses it: a show swaps the buttons, opens a dimmer level,
 * sets the message and grows the box from nothing. A button press goes through answer, which
 * starts the close before it runs the stored callback. _state records whether the box holds a
 * dimmer level, so that level is given back once per opening. Positions inside the box are pixels
 * from its centre, the origin of _main, so scaling _main grows it about its middle.
 */
#include "screens/misc/PopUpHandler.hpp"

#include <algorithm>

#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtError.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

std::unique_ptr<PopUpHandler> PopUpHandler::_instance;

namespace {

constexpr double FONT_SIZE = 30;
constexpr double TEXT_WIDTH = 0.85;   // of the background's width
constexpr double TEXT_LEFT = -0.4;    // of the background's width
constexpr double TEXT_CENTRE = -0.15;  // of the background's height, from the centre
constexpr const char* TEXT_AREA = "textArea";  // the art's part where a message may stand
constexpr double BUTTON_GAP = 8;       // design units between a message and the buttons
constexpr double LEAST_SIZE = 16;      // a message is set no smaller to fit
constexpr double SHRINK_STEP = 0.94;

}  // namespace

PopUpHandler& PopUpHandler::instance() {
    // The next pop-up after a change of language is built in the new language's font.
    static rt::Connection languageHook = LanguageSelector::addLanguageChangeHook([] {
        // The hook is made once and outlives every instance, so it may run when none is built.
        if (_instance) _instance->remove();
    });
    if (!_instance) _instance = std::make_unique<PopUpHandler>(Enforcer{});
    return *_instance;
}

PopUpHandler::PopUpHandler(Enforcer) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;

    _main = std::make_shared<rt::Container>();
    _main->name = "popUp";
    _main->x = g.fullScreenWidth / 2.0;
    _main->y = g.fullScreenHeight / 2.0;

    auto art = rt::ArtLibrary::load(ART_BACKGROUND);
    BitmapSequenceItemPtr picture = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*art, sf, sf);
    _background = std::make_shared<PictureBitmap>(picture);
    _main->addChild(_background);
    _width = picture ? picture->bitmapData->width() : 0;
    _height = picture ? picture->bitmapData->height() : 0;
    // The placement is in the art's own units, hence the scaling to pixels below. When the part is
    // missing the constructor throws before _instance is set, so the next access tries to build
    // again.
    const auto area = art->childPlacement(TEXT_AREA);
    if (!area) throw rt::ArtError(std::string(ART_BACKGROUND) + " lacks its " + TEXT_AREA);
    _textArea = {area->bounds.x * sf, area->bounds.y * sf, area->bounds.width * sf, area->bounds.height * sf};

    _displayText = TextDisplay::getTLFTextField(FONT_SIZE * sf, 0x000000, rt::AutoSize::Center, true,
                                                TEXT_WIDTH * _width, 0, rt::TextAlign::Center);
    _displayText->x = TEXT_LEFT * _width;
    _main->addChild(_displayText);

    auto first = [this](Button&) { onFirstCallback(); };
    auto second = [this](Button&) { onSecondCallback(); };
    auto button = [&](const PanelPiece& piece, const PopUpButton::Callback& callback) {
        auto b = std::make_shared<PopUpButton>(piece.art, piece.text, sf, callback, 0);
        ScreenLayout::put(*b, piece, _width, _height);
        return b;
    };
    _yesButton = button(YES_BUTTON, first);
    _noButton = button(NO_BUTTON, second);
    _okButton = button(OK_BUTTON, first);
}

PopUpHandler::~PopUpHandler() {
    // The shrink's end would detach the pop-up through this handler.
    if (_main) rt::Tween::killTweensOf(_main.get());
}

void PopUpHandler::showButtons(std::initializer_list<const PopUpButtonPtr*> shown) {
    // Buttons are matched by the address of the member, so callers must pass pointers to these
    // three fields and not to copies.
    for (const PopUpButtonPtr* b : {&_yesButton, &_noButton, &_okButton}) {
        bool on = std::find(shown.begin(), shown.end(), b) != shown.end();
        if (on) {
            _main->addChild(*b);
            (*b)->activate();
        } else {
            (*b)->deactivate();
            (*b)->removeFromParent();
        }
    }
}

void PopUpHandler::showNotification(rt::Container& parent, const DisplayableText& text, Callback okCallback) {
    _firstCallback = std::move(okCallback);
    // Comes before showPopUp because placeText measures just the buttons that are attached to
    // _main by then.
    showButtons({&_okButton});
    showPopUp(parent, text);
}

void PopUpHandler::showConfirmation(rt::Container& parent, const DisplayableText& text, Callback yesCallback,
                                    Callback noCallback) {
    _firstCallback = std::move(yesCallback);
    _secondCallback = std::move(noCallback);
    showButtons({&_yesButton, &_noButton});
    showPopUp(parent, text);
}

void PopUpHandler::showMessageDisplay(rt::Container& parent, const DisplayableText& text) {
    showButtons({});
    showPopUp(parent, text);
}

void PopUpHandler::showPopUp(rt::Container& parent, const DisplayableText& text) {
    // The dimmer goes on top first and _main is added after it, so the box ends up above it.
    // Passing _main makes a show of an open box reuse its level.
    Overlay::show(parent, _main);
    _displayText->setText(Localization::getTranslation(text));
    placeText();
    parent.addChild(_main);
    _main->scaleX = 0;
    _main->scaleY = 0;
    // Replaces a shrink under way, whose detach then never comes.
    rt::Tween::to(_main, GROW_SECONDS, {{rt::Prop::ScaleX, 1.0}, {rt::Prop::ScaleY, 1.0}}, {.ease = rt::Ease::BackOut});
    // Also right for a box caught while closing: hide gave its level back, and the show above
    // opened a new one.
    _state = State::Open;
}

void PopUpHandler::placeText() {
    const double sf = GlobalUtil::instance().scaleFactor;
    double bottom = _textArea.bottom();
    for (const auto& b : {_yesButton, _noButton, _okButton})
        if (b->parent() == _main.get()) bottom = std::min(bottom, b->getBounds(_main.get()).y - BUTTON_GAP * sf);
    const double room = bottom - _textArea.y;
    // Each message starts from the full size, so the shrinking done for a longer one does not
    // carry over.
    double size = FONT_SIZE * sf;
    _displayText->setFontSize(size);
    // The next size is tested before it is set, so the text never goes below the least size. From
    // 30 that allows ten steps, to about 16.16; an eleventh would give 15.19.
    while (_displayText->height() > room && size * SHRINK_STEP >= LEAST_SIZE * sf) {
        size *= SHRINK_STEP;
        _displayText->setFontSize(size);
    }
    const double h = _displayText->height();
    // With a height of 400 and a 60 high message, y starts at -30 - 60 = -90; an area that begins
    // at -80 moves it to -80. The max keeps the upper limit from falling below the lower one,
    // which std::clamp requires; a message still too tall then starts at the area's top.
    _displayText->y = std::clamp(-h / 2 + TEXT_CENTRE * _height, _textArea.y, std::max(_textArea.y, bottom - h));
}

void PopUpHandler::hide() {
    for (const auto& b : {_yesButton, _noButton, _okButton}) b->deactivate();
    // A second close must not reach Overlay::hide: with no level left for this window it would
    // close the newest level, which belongs to another window.
    if (_state != State::Open) return;
    Overlay::hide(_main.get());
    _state = State::Closing;
    rt::Tween::to(_main, SHRINK_SECONDS, {{rt::Prop::ScaleX, 0.0}, {rt::Prop::ScaleY, 0.0}},
                  {.ease = rt::Ease::BackIn, .onComplete = [this] {
                       _main->removeFromParent();
                       _state = State::Closed;
                   }});
}

void PopUpHandler::onFirstCallback() { answer(_firstCallback); }

void PopUpHandler::onSecondCallback() { answer(_secondCallback); }

void PopUpHandler::answer(Callback& chosen) {
    // Closing comes before the callback; the other way round, it would close a pop-up that the
    // callback had just opened.
    hide();
    // Moved to a local because `chosen` refers to one of the members cleared next, and because the
    // function must outlive a handler that it removes.
    Callback call = std::move(chosen);
    _firstCallback = nullptr;
    _secondCallback = nullptr;
    // It may open the next pop-up, or remove this one: nothing of this
    // handler is touched after it.
    if (call) call();
}

void PopUpHandler::removeIfBuilt() {
    if (_instance) _instance->remove();
}

void PopUpHandler::remove() {
    _firstCallback = nullptr;
    _secondCallback = nullptr;
    // Removed while open, it takes its own dimming with it; another window's stays.
    if (_state == State::Open) Overlay::hide(_main.get());
    for (const auto& b : {_yesButton, _noButton, _okButton}) b->remove();
    _displayText->removeFromParent();
    rt::Tween::teardown(*_main);
    _state = State::Closed;
    // _instance is empty from here on, so the next access builds afresh.
    std::unique_ptr<PopUpHandler> self = std::move(_instance);  // destroyed on return
}

}  // namespace zandrel

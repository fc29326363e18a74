#include "screens/bank/BankScreen.hpp"

#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/bank/MoneyTransferPopUp.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

rt::Rect boundsInParent(const rt::DisplayObject& o) { return o.getBounds(o.parent()); }

// Moves an object so that the middle of its bounds lies on the given line.
void setCentreY(rt::DisplayObject& o, double centre) {
    const rt::Rect b = boundsInParent(o);
    o.y += centre - (b.y + b.height / 2);
}

void setActive(Button& button, bool on) {
    if (on)
        button.activate();
    else
        button.deactivate();
}

}  // namespace

BankScreen::BankScreen() = default;
BankScreen::~BankScreen() = default;

std::string BankScreen::money(int64_t amount) {
    return "$" + Localization::numberFormat(static_cast<double>(amount));
}

void BankScreen::init(std::function<void()> ready, const ScreenData&) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double w = g.fullScreenWidth, h = g.fullScreenHeight, sf = g.scaleFactor;
    // The bands and their texts span the width: drawn at the width's own ratio.
    const double s = g.isWider ? g.bgScaleFactor : g.scaleFactor;
    const PlayerData& profile = PlayerData::instance();

    _main = std::make_shared<rt::Container>();
    ScreenLayout::place(*_main, std::span(&BACKGROUND, 1));

    auto band = [&](const char* name, bool top) {
        auto piece = ScreenLayout::picture(ART_BORDER, s, false);
        piece->name = name;
        _main->addChild(piece);
        const rt::Rect b = boundsInParent(*piece);
        piece->x += w / 2 - (b.x + b.width / 2);
        piece->y += top ? -b.y : h - (b.y + b.height);
        return boundsInParent(*piece);
    };
    const rt::Rect topBand = band(NAME_TOP_BAND, true);
    const rt::Rect bottomBand = band(NAME_BOTTOM_BAND, false);

    auto label = [&](const char* id, const char* name, const rt::Rect& inBand) {
        auto text = std::make_shared<TextDisplay>(id, LABEL_SIZE, LABEL_COLOUR, s, 0.7, true, LABEL_MAX_WIDTH);
        text->name = name;
        _main->addChild(text);
        text->x += inBand.height / 2 - boundsInParent(*text).x;
        setCentreY(*text, inBand.y + inBand.height / 2);
    };
    label(LOC_MONEY, NAME_CASH_LABEL, topBand);
    label(LOC_ONBANK, NAME_SAVINGS_LABEL, bottomBand);

    auto handler = [this](Button& b) { onButton(b.tag); };
    const auto exitFrames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*rt::ArtLibrary::load(ART_EXIT), s, s);
    _exit = std::make_shared<Button>(exitFrames.at(0), exitFrames.size() > 1 ? exitFrames[1] : exitFrames[0], handler,
                                     EXIT);
    _exit->name = NAME_EXIT;
    _main->addChild(_exit);
    {
        const rt::Rect b = boundsInParent(*_exit);
        _exit->x += w - EXIT_MARGIN * s - (b.x + b.width);
        _exit->y += h - EXIT_MARGIN * s - (b.y + b.height);
    }
    _exit->activate();

    auto value = [&](const char* name) {
        auto field = TextDisplay::getTLFTextField(VALUE_SIZE * s, 0x000000);
        field->name = name;
        _main->addChild(field);
        field->x = w / 2;
        return field;
    };
    _cashField = value(NAME_CASH);
    _savingsField = value(NAME_SAVINGS);
    _cashMiddle = topBand.y + topBand.height / 2;
    _savingsMiddle = bottomBand.y + bottomBand.height / 2;

    _depositButton = std::make_shared<PopUpButton>(ART_DEPOSIT, LOC_DEPOSIT, sf, handler, DEPOSIT);
    _depositButton->name = NAME_DEPOSIT;
    _depositButton->x = BUTTONS_X * w;
    _depositButton->y = h / 2 - DEPOSIT_ABOVE * sf;
    _main->addChild(_depositButton);
    _withdrawButton = std::make_shared<PopUpButton>(ART_WITHDRAW, LOC_WITHDRAW, sf, handler, WITHDRAW);
    _withdrawButton->name = NAME_WITHDRAW;
    _withdrawButton->x = BUTTONS_X * w;
    _withdrawButton->y = h / 2;
    _main->addChild(_withdrawButton);
    refresh(profile);

    _popUp = std::make_shared<MoneyTransferPopUp>();
    _tutorial = std::make_shared<Tutorial>(TUTORIAL.clip, [this](ClickableObject&) {
        disableAll();
        _tutorial->showTutorial([this] { enableAll(); });
    });
    _enabled = true;
    ready();
}

void BankScreen::refresh(const PlayerData& profile) {
    const auto setValue = [](rt::TextField& field, int64_t amount, double middle) {
        field.setText(money(amount));
        field.y = middle - field.textHeight() / 2;
    };
    setValue(*_cashField, profile.cash(), _cashMiddle);
    setValue(*_savingsField, profile.deposit(), _savingsMiddle);
    setActive(*_depositButton, profile.cash() > 0);
    setActive(*_withdrawButton, profile.deposit() > 0);
}

void BankScreen::show(rt::Container& parent) {
    const GlobalUtil& g = GlobalUtil::instance();
    _parent = &parent;
    parent.addChild(_main);

    const auto& button = _tutorial->tutorialButton();
    parent.addChild(button);
    {
        const rt::Rect b = boundsInParent(*button);
        button->x += g.fullScreenWidth - CORNER_MARGIN * g.scaleFactor - (b.x + b.width);
        button->y += CORNER_MARGIN * g.scaleFactor - b.y;
    }
    PlayerData& profile = PlayerData::instance();
    if (profile.isTutorialFirstTime(TUTORIAL.key)) {
        disableAll();
        _tutorial->showTutorial([this] { enableAll(); });
    }
    // Taking the interest clears it in the saved profile: a second visit the same day says nothing.
    const int64_t interest = profile.checkInterest();
    if (interest > 0) {
        disableAll();
        PopUpHandler::instance().showNotification(
            parent, lprintf(LOC_EARNINT, {{"interest", Localization::numberFormat(static_cast<double>(interest))}}),
            [this] { enableAll(); });
    }
    SoundUtil::playBGM(BGM_HUB);
    rt::Analytics::event(USAGE_EVENT);
}

void BankScreen::onButton(int tag) {
    if (!_parent) return;
    switch (tag) {
        case DEPOSIT:
        case WITHDRAW:
            disableAll();
            _popUp->show(*_parent, [this] { enableAll(); }, tag == DEPOSIT);
            break;
        case EXIT: TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>()); break;
        default: break;
    }
}

void BankScreen::disableAll() {
    _enabled = false;
    ScreenLayout::setInput(_main.get(), _tutorial.get(), false);
}

void BankScreen::enableAll() {
    if (!_main) return;
    _enabled = true;
    ScreenLayout::setInput(_main.get(), _tutorial.get(), true);
    refresh(PlayerData::instance());
}

void BankScreen::remove() {
    ScreenLayout::release(_exit, _depositButton, _withdrawButton, _popUp, _tutorial);
    if (_main) rt::Tween::teardown(*_main);
    ScreenLayout::release(_cashField, _savingsField, _main);
    _parent = nullptr;
    _enabled = false;
}

}  // namespace zandrel

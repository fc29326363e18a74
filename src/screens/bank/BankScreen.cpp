/*
 * Builds the bank's whole display in init, attaches it in show, and keeps both balances and the
 * two transfer buttons in step with the player's profile. Each interruption (tutorial, notice,
 * transfer pop-up) follows one pattern: disableAll before it opens, enableAll when it ends.
 * enableAll also rewrites the balances, which is how a finished transfer reaches the bands. init
 * has to run before show, which uses the container and the tutorial made there, and remove ends
 * the cycle by clearing the parent that onButton depends on.
 */
#include "screens/bank/BankScreen.hpp"

#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/bank/MoneyTransferPopUp.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// Measured in the parent's coordinates, so the result can be compared with x, y and the bounds of
// siblings. The object must already have been added to its parent.
rt::Rect boundsInParent(const rt::DisplayObject& o) { return o.getBounds(o.parent()); }

// Moves an object so that the middle of its bounds lies on the given line.
void setCentreY(rt::DisplayObject& o, double centre) {
    const rt::Rect b = boundsInParent(o);
    // Shifts by the difference, because the registration point may lie anywhere in the picture:
    // bounds from 10 to 50 have their middle at 30, so a centre of 100 adds 70 to y.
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

    // The bounds of the placed bands, kept because the labels and the balances are both positioned
    // from them.
    std::array<rt::Rect, std::size(BANDS)> bands;
    for (int i = CASH; i <= SAVINGS; ++i) {
        auto piece = ScreenLayout::picture(ART_BAND, s, false);
        piece->name = BANDS[i].name;
        _main->addChild(piece);
        const rt::Rect b = boundsInParent(*piece);
        piece->x += w / 2 - (b.x + b.width / 2);
        // The top band's upper edge goes to 0 and the bottom band's lower edge to h. With h 600
        // and bounds from -30 to 30, the bottom band moves by 570 and covers 540 to 600.
        piece->y += i == CASH ? -b.y : h - (b.y + b.height);
        // Measured again, since b still holds the bounds from before the move.
        bands[i] = boundsInParent(*piece);
    }
    for (int i = CASH; i <= SAVINGS; ++i) {
        auto text = std::make_shared<TextDisplay>(BANDS[i].text, LABEL.size, LABEL.colour, s, 0.7, true, LABEL.maxWidth);
        text->name = BANDS[i].label;
        _main->addChild(text);
        // The left inset is half the band's height, so a band 60 high starts its label at 30.
        text->x += bands[i].height / 2 - boundsInParent(*text).x;
        setCentreY(*text, bands[i].y + bands[i].height / 2);
    }

    // One handler serves all three buttons and tells them apart by tag. It holds a bare this, so
    // the buttons must not be used after the screen is gone.
    auto handler = [this](Button& b) { onButton(b.tag); };
    const auto exitFrames = BitmapSequenceConverter::artFrames(ART_EXIT, s, s);
    // Art with a single frame supplies both of the button's pictures.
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

    for (int i = CASH; i <= SAVINGS; ++i) {
        auto field = TextDisplay::getTLFTextField(AMOUNT.size * s, AMOUNT.colour);
        field->name = BANDS[i].amount;
        _main->addChild(field);
        // Only x is settled here. y depends on the height of the text, so refresh sets it from the
        // middle line kept in _middles.
        field->x = w / 2;
        _amounts[i] = field;
        _middles[i] = bands[i].y + bands[i].height / 2;
    }

    auto button = [&](const PanelPiece& piece, int tag) {
        auto b = std::make_shared<PopUpButton>(piece.art, piece.text, sf, handler, tag);
        b->name = piece.name;
        b->x = BUTTONS_X * w;
        // Only the vertical offset of the piece is used; x comes from BUTTONS_X. An offset of -100
        // at a scale of 1.5 puts the button 150 above the middle.
        b->y = h / 2 + piece.y * sf;
        _main->addChild(b);
        return b;
    };
    auto board = ScreenLayout::picture(BUTTON_BOARD.art, sf, false);
    board->name = BUTTON_BOARD.name;
    board->x = BUTTONS_X * w;
    board->y = h / 2 + BUTTON_BOARD.y * sf;
    // Added before the buttons so that they are drawn over it.
    _main->addChild(board);
    _depositButton = button(DEPOSIT_BUTTON, DEPOSIT);
    _withdrawButton = button(WITHDRAW_BUTTON, WITHDRAW);
    // Needs the amount fields and both buttons, so it cannot move further up.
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
        // Follows setText because the height is that of the new text.
        field.y = middle - field.textHeight() / 2;
    };
    setValue(*_amounts[CASH], profile.cash(), _middles[CASH]);
    setValue(*_amounts[SAVINGS], profile.deposit(), _middles[SAVINGS]);
    // With nothing in hand the button is off, so the pop-up is not opened for a direction that has
    // no money to move.
    setActive(*_depositButton, profile.cash() > 0);
    setActive(*_withdrawButton, profile.deposit() > 0);
}

void BankScreen::show(rt::Container& parent) {
    // Not owned: the parent has to outlive the time between show and remove.
    _parent = &parent;
    parent.addChild(_main);

    _tutorial->attach(parent, Anchor::TopRight, CORNER_MARGIN, TUTORIAL, [this] { disableAll(); },
                      [this] { enableAll(); });
    PlayerData& profile = PlayerData::instance();
    // Taking the interest clears it in the saved profile: a second visit the same day says nothing.
    const std::optional<int64_t> interest = profile.checkInterest();
    // No value means the taking could not be stored, zero passes without a word, and a positive
    // amount is announced. Closing either notice runs enableAll, which reads the balances again;
    // those on the bands date from init, before this check.
    if (!interest) {
        // Kept pending: it is announced at a visit that can store the taking.
        disableAll();
        PopUpHandler::instance().showNotification(parent, SharedText::UNSAVED, [this] { enableAll(); });
    } else if (*interest > 0) {
        disableAll();
        PopUpHandler::instance().showNotification(
            parent, lprintf(LOC_EARNINT, {{"interest", Localization::numberFormat(static_cast<double>(*interest))}}),
            [this] { enableAll(); });
    }
    SoundUtil::playBGM(BGM_HUB);
    rt::Analytics::event(USAGE_EVENT);
}

void BankScreen::onButton(int tag) {
    // Without a parent, before show and after remove, presses are ignored.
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
    // The tutorial is passed separately because show attaches it to the parent, outside _main.
    ScreenLayout::setInput(_main.get(), _tutorial.get(), false);
}

void BankScreen::enableAll() {
    // A notice or pop-up may report its end after remove; the fields that refresh writes to are
    // gone by then.
    if (!_main) return;
    _enabled = true;
    ScreenLayout::setInput(_main.get(), _tutorial.get(), true);
    refresh(PlayerData::instance());
}

void BankScreen::remove() {
    ScreenLayout::release(_exit, _depositButton, _withdrawButton, _popUp, _tutorial);
    // Comes before _main is released, since it needs the display tree to work on.
    if (_main) rt::Tween::teardown(*_main);
    ScreenLayout::release(_amounts, _main);
    _parent = nullptr;
    _enabled = false;
}

}  // namespace zandrel

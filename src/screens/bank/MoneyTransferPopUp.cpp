/*
 * Moves a typed amount between cash and savings. The constructor builds the panel once and show
 * sets the direction for each opening, which decides the balance that limits the amount. OK passes
 * through the ceiling check and the move; success leads to close, while a refusal goes through
 * tell and leaves the panel open. The caller's callback waits for the closing animation to finish,
 * and remove drops it uncalled.
 */
#include "screens/bank/MoneyTransferPopUp.hpp"

#include <limits>

#include "assignments/AssignmentManager.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

BitmapSequenceItemPtr render(const char* art, double scale) {
    return BitmapSequenceConverter::artPicture(art, scale, scale);
}

void setInput(rt::Container& c, bool on) {
    c.pointerEnabled = on;
    c.pointerChildren = on;
}

}  // namespace

int64_t MoneyTransferPopUp::readAmount(const std::string& text) {
    if (text.empty()) return 0;
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (const char c : text) {
        // One foreign character voids the whole text, even after valid digits: "12a" reads as 0,
        // not 12.
        if (c < '0' || c > '9') return 0;
        const int digit = c - '0';
        // The test divides instead of multiplying, so it cannot overflow itself. With
        // 922337203685477580 read so far, a 7 still fits and gives exactly the maximum, while an 8
        // lowers the limit to 922337203685477579 and the value is capped. Once capped, it stays
        // there for further digits.
        value = value > (max - digit) / 10 ? max : value * 10 + digit;
    }
    return value;
}

MoneyTransferPopUp::MoneyTransferPopUp() {
    const double sf = GlobalUtil::instance().scaleFactor;
    _main = ScreenLayout::centredPanel(PANEL).main;

    // Copied into both buttons' callbacks, so the local may go out of scope; what they share is
    // this.
    auto handler = [this](int tag) { onButton(tag); };
    _close = std::make_shared<ClickableObject>(render(CLOSE_BUTTON.art, sf), [handler](ClickableObject& o) { handler(o.tag); },
                                               CLOSE);
    ScreenLayout::put(*_close, CLOSE_BUTTON);
    _main->addChild(_close);
    _close->activate();

    _ok = std::make_shared<PopUpButton>(OK_BUTTON.art, OK_BUTTON.text, sf, [handler](Button& b) { handler(b.tag); }, OK);
    ScreenLayout::put(*_ok, OK_BUTTON);
    _main->addChild(_ok);
    _ok->activate();

    // Fifteen digits stay far below the int64 limit, so typed amounts do not reach the cap in
    // readAmount.
    _amount = std::make_shared<InputText>(render(AMOUNT_FIELD.art, sf), false, MAX_CHARS, std::string("0-9"), "number",
                                          [this](MobileInputText&) { onChange(); });
    ScreenLayout::put(*_amount, AMOUNT_FIELD);
    _amount->setText("0");
    _main->addChild(_amount);
    _amount->activate();

    const rt::Rect field = _amount->getBounds(_main.get());
    _prompt = TextDisplay::getTLFTextField(PROMPT_SIZE * sf, 0x000000, rt::AutoSize::None, true, field.width);
    _prompt->name = NAME_PROMPT;
    // The prompt takes the field's left edge and width here. Its y is left to show, because it
    // depends on how many lines the text of the direction fills.
    _prompt->x = field.x;
    _main->addChild(_prompt);
}

MoneyTransferPopUp::~MoneyTransferPopUp() = default;

int64_t MoneyTransferPopUp::balance() const {
    const PlayerData& p = PlayerData::instance();
    return _deposit ? p.cash() : p.deposit();
}

void MoneyTransferPopUp::show(rt::Container& parent, std::function<void()> onClose, bool deposit) {
    if (!_main) return;
    Overlay::show(parent, _main);
    _deposit = deposit;
    _prompt->setText(Localization::getTranslation((deposit ? DEPOSIT : WITHDRAW).prompt) + ":");
    // The prompt's last line rests just above the field, however many lines it takes.
    const rt::Rect field = _amount->getBounds(_main.get());
    // The field does not size itself (AutoSize::None), so its height has to follow each new text.
    _prompt->setFieldHeight(_prompt->textHeight());
    // With the field's top at 40, a scale of 1 and a text 35 high, y becomes -3 and the text ends
    // at 32, 8 above the field.
    _prompt->y = field.y - PROMPT_GAP * GlobalUtil::instance().scaleFactor - _prompt->textHeight();

    parent.addChild(_main);
    _closeCallback = std::move(onClose);
    _open = true;
    // The tween is given only end values, so the start is set here for every opening.
    _main->scaleX = _main->scaleY = 0;
    _main->alpha = 0;
    rt::Tween::to(_main, GROW_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}, {rt::Prop::Alpha, 1}},
                  {.ease = rt::Ease::BackOut});
    // close leaves input off, so each opening has to switch it on again.
    setInput(*_main, true);
}

void MoneyTransferPopUp::onChange() {
    const int64_t held = balance();
    // With 250 held, typing 300 puts 250 in the field. Should setText report a change in turn, the
    // value then equals the balance and nothing more happens.
    if (readAmount(_amount->text()) > held) _amount->setText(std::to_string(held));
}

void MoneyTransferPopUp::onButton(int tag) {
    // Drops presses made while the panel shrinks, which could otherwise move money a second time.
    if (!_open) return;
    if (tag == OK)
        onOk();
    else if (tag == CLOSE)
        close();
}

void MoneyTransferPopUp::onOk() {
    const std::string text = _amount->text();
    if (text.empty()) return;  // nothing typed: the pop-up waits for an amount or the close button
    const int64_t held = balance();
    const int64_t value = readAmount(text);
    // Limited again against a fresh balance, whatever onChange did: 500 typed with 320 held moves
    // 320.
    const int64_t amount = value > held ? held : value;
    PlayerData& profile = PlayerData::instance();
    // A move past the ceiling is refused before anything happens; the pop-up
    // stays open and says why.
    if (profile.passesCeiling(amount, _deposit)) {
        tell(SharedText::PAST_CEILING);
        return;
    }
    if (!move(amount)) {
        tell(profile.saveFailed() ? SharedText::UNSAVED : SharedText::ERROR_OCCURRED);
        return;
    }
    // Reached only after a successful move, so refused attempts are not counted.
    rt::Analytics::event(USAGE_CATEGORY, (_deposit ? DEPOSIT : WITHDRAW).usage);
    close();
}

bool MoneyTransferPopUp::move(int64_t amount) {
    PlayerData& profile = PlayerData::instance();
    if (!_deposit) return profile.withdrawCash(amount);
    // The deposit and the savings goals it reaches, in one save.
    return profile.commit([&] {
        if (!profile.depositCash(amount)) return false;
        // Each goal is compared with this one deposit, not with the savings total. A deposit of
        // 3500 reports assignments 5 and 12 but not 19; two deposits of 600 report none.
        for (const SavingsGoal& goal : SAVINGS_GOALS)
            if (amount >= goal.amount) AssignmentManager::instance().processAssignment(goal.assignment);
        return true;
    });
}

void MoneyTransferPopUp::tell(const char* text) {
    rt::Container* parent = _main->parent();
    if (!parent) return;
    setInput(*_main, false);
    PopUpHandler::instance().showNotification(*parent, text, [this] {
        // If remove ran while the notice was up, _open is false and the null _main is not touched.
        if (_open) setInput(*_main, true);
    });
}

void MoneyTransferPopUp::close() {
    // Cleared before the animation starts, so onButton ignores presses from this moment.
    _open = false;
    Overlay::hide(_main.get());
    setInput(*_main, false);
    rt::Tween::to(_main, GROW_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}, {rt::Prop::Alpha, 0}},
                  {.ease = rt::Ease::BackIn, .onComplete = [this] {
                       _main->removeFromParent();
                       _amount->setText("0");
                       // Moved out before the call, so it runs once and may itself open the pop-up
                       // again or remove it without destroying the function being run. The member
                       // is then set to null because a moved-from std::function has no specified
                       // content.
                       auto callback = std::move(_closeCallback);
                       _closeCallback = nullptr;
                       if (callback) callback();
                   }});
}

void MoneyTransferPopUp::remove() {
    if (!_main) return;
    _closeCallback = nullptr;
    if (_close) _close->remove();
    if (_ok) _ok->remove();
    if (_amount) _amount->remove();
    // Must precede the resets: the completion step of close uses _main and _amount, which are null
    // afterwards.
    rt::Tween::teardown(*_main);
    _close.reset();
    _ok.reset();
    _amount.reset();
    _prompt.reset();
    _main.reset();
    _open = false;
}

}  // namespace zandrel

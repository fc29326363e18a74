#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/DisplayFwd.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/InputText.hpp"
#include "screens/misc/PopUpButton.hpp"

namespace zandrel {

// The bank's amount pop-up, one per visit, for both directions: the player
// types an amount and OK moves it between cash and savings. An amount is
// never more than the balance of the direction: the field is put back to the
// balance as soon as it says more, and OK takes the balance again.
class MoneyTransferPopUp {
public:
    // The panel and its pieces; places in design units from the panel's centre.
    static constexpr PanelPiece PANEL{"moneyTransfer", "BankDepositBack"};
    static constexpr PanelPiece CLOSE_BUTTON{"transferClose", "BankPopUpExit", 250, -160};
    static constexpr PanelPiece OK_BUTTON{"transferOk", "BankDepositOkButton", 210, 150, "vtStr339"};
    static constexpr PanelPiece AMOUNT_FIELD{"transferAmount", "BankDepositInputBack", 40, 60};
    // The prompt over the field, its last line PROMPT_GAP above it.
    static constexpr const char* NAME_PROMPT = "transferPrompt";
    static constexpr double PROMPT_GAP = 8;
    static constexpr double PROMPT_SIZE = 30;

    // What tells the two directions apart: the prompt's text and the usage event.
    struct Direction {
        const char* prompt;
        const char* usage;
    };
    static constexpr Direction DEPOSIT{"vtStr167", "depositCash"};
    static constexpr Direction WITHDRAW{"vtStr168", "withdrawCash"};
    static constexpr const char* USAGE_CATEGORY = "bankScreen";

    static constexpr int MAX_CHARS = 15;
    static constexpr double GROW_SECONDS = 0.6;

    // The savings assignments and the deposit each one asks for, in the order reported.
    struct SavingsGoal {
        int64_t amount;
        int assignment;
    };
    static constexpr SavingsGoal SAVINGS_GOALS[] = {{1000, 5}, {3000, 12}, {8000, 19}};

    // The value of the field's text: the number its digits 0 to 9 spell when
    // it holds nothing else, 0 for any other text (empty, a sign, a point, a
    // blank, another script's digits). Never wraps: more digits than an
    // int64 holds read as the largest value.
    static int64_t readAmount(const std::string& text);

    MoneyTransferPopUp();
    ~MoneyTransferPopUp();
    MoneyTransferPopUp(const MoneyTransferPopUp&) = delete;
    MoneyTransferPopUp& operator=(const MoneyTransferPopUp&) = delete;

    // Opens over the parent (a full-screen container) for a deposit (true) or
    // a withdrawal; onClose runs once, when the pop-up has finished closing,
    // whether money moved or not.
    void show(rt::Container& parent, std::function<void()> onClose, bool deposit);
    void remove();

    const std::shared_ptr<rt::Container>& panel() const { return _main; }
    const InputTextPtr& amountField() const { return _amount; }
    const std::shared_ptr<rt::TextField>& prompt() const { return _prompt; }
    bool isDeposit() const { return _deposit; }
    bool isOpen() const { return _open; }

private:
    enum Tag { CLOSE = 1, OK };

    // The cash for a deposit, the savings for a withdrawal, read afresh.
    int64_t balance() const;
    void onChange();
    void onButton(int tag);
    void onOk();
    // The move of the amount typed; false when it was not made (or not stored).
    bool move(int64_t amount);
    // A notice over the open pop-up, which waits under it.
    void tell(const char* text);
    void close();

    std::shared_ptr<rt::Container> _main;
    std::function<void()> _closeCallback;
    ClickableObjectPtr _close;
    PopUpButtonPtr _ok;
    InputTextPtr _amount;
    std::shared_ptr<rt::TextField> _prompt;
    bool _deposit = true;
    bool _open = false;
};

}  // namespace zandrel

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "runtime/display/DisplayFwd.hpp"
#include "screens/HubScreen.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/TutorialPages.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/PopUpButton.hpp"

namespace zandrel {

class MoneyTransferPopUp;
class PlayerData;
class Tutorial;

// The bank: cash in hand on the top band, savings on the bottom band, a
// button to move money each way through the amount pop-up, and on arrival a
// notice of the interest the savings earned since the last visit.
class BankScreen : public HubScreen {
public:
    static constexpr const char* LOC_MONEY = "vtStr317";
    static constexpr const char* LOC_ONBANK = "vtStr577";
    static constexpr const char* LOC_DEPOSIT = "vtStr127";
    static constexpr const char* LOC_WITHDRAW = "vtStr549";
    static constexpr const char* LOC_EARNINT = "vtStr559";

    static constexpr const char* ART_BACKGROUND = "BankBackground";
    static constexpr const char* ART_BORDER = "BankBorder";
    static constexpr const char* ART_EXIT = "SongListExit";
    static constexpr const char* ART_DEPOSIT = "BankDepositButton";
    static constexpr const char* ART_WITHDRAW = "BankWithdrawButton";
    static constexpr TutorialPages TUTORIAL{"TutorialScreenBank", "bank"};
    static constexpr const char* USAGE_EVENT = "bankScreen";

    static constexpr const char* NAME_BACKGROUND = "background";
    static constexpr const char* NAME_TOP_BAND = "topBand";
    static constexpr const char* NAME_BOTTOM_BAND = "bottomBand";
    static constexpr const char* NAME_CASH_LABEL = "cashLabel";
    static constexpr const char* NAME_SAVINGS_LABEL = "savingsLabel";
    static constexpr const char* NAME_CASH = "cash";
    static constexpr const char* NAME_SAVINGS = "savings";
    static constexpr const char* NAME_EXIT = "exit";
    static constexpr const char* NAME_DEPOSIT = "deposit";
    static constexpr const char* NAME_WITHDRAW = "withdraw";

    static constexpr LayoutPiece BACKGROUND = {NAME_BACKGROUND, ART_BACKGROUND, Anchor::Centre, 0, 0,
                                               ArtScale::Background};
    static constexpr double LABEL_SIZE = 40;
    static constexpr uint32_t LABEL_COLOUR = 0xFFCC00;
    static constexpr double LABEL_MAX_WIDTH = 220;
    static constexpr double VALUE_SIZE = 40;
    static constexpr double EXIT_MARGIN = 20;
    static constexpr double CORNER_MARGIN = 5;
    static constexpr double BUTTONS_X = 0.33;      // of the screen's width
    static constexpr double DEPOSIT_ABOVE = 100;   // above the middle

    BankScreen();
    ~BankScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // For inspection; null before init and after remove.
    const std::shared_ptr<rt::Container>& root() const { return _main; }
    const ButtonPtr& exitButton() const { return _exit; }
    const PopUpButtonPtr& depositButton() const { return _depositButton; }
    const PopUpButtonPtr& withdrawButton() const { return _withdrawButton; }
    const std::shared_ptr<rt::TextField>& cashField() const { return _cashField; }
    const std::shared_ptr<rt::TextField>& savingsField() const { return _savingsField; }
    const std::shared_ptr<MoneyTransferPopUp>& transferPopUp() const { return _popUp; }
    const std::shared_ptr<Tutorial>& tutorial() const { return _tutorial; }
    bool inputEnabled() const { return _enabled; }

    // "$" and the number as the current language writes it.
    static std::string money(int64_t amount);

private:
    enum Tag { EXIT = 1, DEPOSIT, WITHDRAW };

    void onButton(int tag);
    // Both balances written again, each button active only with money to move.
    void refresh(const PlayerData& profile);
    void disableAll();
    void enableAll();

    std::shared_ptr<rt::Container> _main;
    rt::Container* _parent = nullptr;
    ButtonPtr _exit;
    PopUpButtonPtr _depositButton;
    PopUpButtonPtr _withdrawButton;
    std::shared_ptr<rt::TextField> _cashField;
    std::shared_ptr<rt::TextField> _savingsField;
    std::shared_ptr<MoneyTransferPopUp> _popUp;
    std::shared_ptr<Tutorial> _tutorial;
    // The middle lines of the two bands, where the balances stand.
    double _cashMiddle = 0;
    double _savingsMiddle = 0;
    bool _enabled = false;
};

}  // namespace zandrel

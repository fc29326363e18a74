#pragma once

#include <array>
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
    static constexpr LayoutPiece BACKGROUND = {"background", "BankBackground", Anchor::Centre, 0, 0,
                                               ArtScale::Background};
    // The bands across the top and the bottom, by their amount: the band, its
    // label (name and text) and the amount shown on it.
    enum Amount { CASH, SAVINGS };
    struct Band {
        const char* name;
        const char* label;
        const char* text;
        const char* amount;
    };
    static constexpr Band BANDS[] = {{"topBand", "cashLabel", "vtStr317", "cash"},
                                     {"bottomBand", "savingsLabel", "vtStr577", "savings"}};
    static constexpr const char* ART_BAND = "BankBorder";
    // The buttons that open the amount pop-up, a third of the width in;
    // offsets in design units from the screen's middle.
    static constexpr PanelPiece DEPOSIT_BUTTON{"deposit", "BankDepositButton", 0, -100, "vtStr127"};
    static constexpr PanelPiece WITHDRAW_BUTTON{"withdraw", "BankWithdrawButton", 0, 0, "vtStr549"};
    static constexpr double BUTTONS_X = 0.33;  // of the screen's width
    // The plaque behind the two buttons, centred between them.
    static constexpr PanelPiece BUTTON_BOARD{"buttonBoard", "BankButtonBoard", 0, -50};
    static constexpr const char* NAME_EXIT = "exit";
    static constexpr const char* ART_EXIT = "SongListExit";
    static constexpr double EXIT_MARGIN = 20;

    static constexpr const char* LOC_EARNINT = "vtStr559";
    static constexpr TutorialPages TUTORIAL{"TutorialScreenBank", "bank"};
    static constexpr const char* USAGE_EVENT = "bankScreen";

    // The labels' and the amounts' texts.
    struct TextLook {
        double size;
        uint32_t colour;
        double maxWidth;
    };
    static constexpr TextLook LABEL{.size = 40, .colour = 0xFFCC00, .maxWidth = 220};
    static constexpr TextLook AMOUNT{.size = 40, .colour = 0x000000};
    static constexpr double CORNER_MARGIN = 5;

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
    const std::shared_ptr<rt::TextField>& cashField() const { return _amounts[CASH]; }
    const std::shared_ptr<rt::TextField>& savingsField() const { return _amounts[SAVINGS]; }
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
    std::array<std::shared_ptr<rt::TextField>, std::size(BANDS)> _amounts;
    std::shared_ptr<MoneyTransferPopUp> _popUp;
    std::shared_ptr<Tutorial> _tutorial;
    // The middle lines of the two bands, where the balances stand.
    std::array<double, std::size(BANDS)> _middles{};
    bool _enabled = false;
};

}  // namespace zandrel

// The bank: balances, the two buttons, the amount pop-up and what it lets
// through to the profile, the interest notice and the first-visit tutorial.
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "../modal/ModalFixture.hpp"
#include "Main.hpp"
#include "assignments/AssignmentManager.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/SharedText.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/bank/BankScreen.hpp"
#include "screens/bank/MoneyTransferPopUp.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "server/ServerInterface.hpp"

using zandrel::AssignmentManager;
using zandrel::BankScreen;
using zandrel::Localization;
using zandrel::MoneyTransferPopUp;
using zandrel::PlayerData;
using zandrel::PopUpHandler;

namespace {

// The largest value an int64_t holds, which the readAmount cases expect back for digit strings too
// long to fit.
constexpr int64_t MAX64 = std::numeric_limits<int64_t>::max();

// Keeps one bank screen at a time in `bank` and drives it through presses and typed text, while
// the expectations read the profile, the fields and the analytics file. Tests that open the bank
// again in a loop call remove() and reset() at the end of each round, because open() simply
// overwrites the pointer.
class BankTest : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        useOwnProfileStores();
        PlayerData& p = PlayerData::instance();
        p.initGuest();
        p.resetData();
        // The result is dropped on purpose: asking marks the tutorial as seen. resetData() forgets
        // that mark, so tests that reset the profile and want no tutorial in the way ask again
        // afterwards.
        p.isTutorialFirstTime(BankScreen::TUTORIAL.key);  // seen, unless a test resets it
        zandrel::TransitionScreen::instance().init(screen);
    }

    // The singletons outlive a test, so what a test left in them is put back here. The bank goes
    // first, while the stage and the services it was shown with are still up; it is null when the
    // test has already let it go.
    void TearDown() override {
        if (bank) bank->remove();
        bank.reset();
        PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        zandrel::TransitionScreen::instance().reset();
        zandrel::Scheduler::instance().reset();
        auto& server = zandrel::ServerInterface::instance();
        server.setLoggedIn(false);
        server.setKey("");
        // The assignment tests put in a random source with fixed draws; this restores the default
        // one for whatever test runs next.
        AssignmentManager::instance().restart(AssignmentManager::defaultRandom());
        ModalFixture::TearDown();
    }

    // Builds the screen, shows it and lets time pass so that tests meet it settled. The ready
    // callback writes to a local by reference, so it has to run inside init(), which the assertion
    // checks. A failed assertion here leaves only this helper, not the calling test.
    void open() {
        bank = std::make_shared<BankScreen>();
        bool ready = false;
        bank->init([&] { ready = true; }, nullptr);
        ASSERT_TRUE(ready) << "built at once";
        bank->show(*screen);
        run(0.7);
    }
    static PlayerData& profile() { return PlayerData::instance(); }
    // Savings are reached by a deposit, so the sum goes in as cash first: for 1500 and 700 the
    // cash is set to 2200, then 700 is moved, leaving 1500. It expects no savings beforehand, and
    // the sum itself must be an amount that cash can hold.
    void profileWith(int64_t cash, int64_t savings) {
        profile().setCash(cash + savings);
        profile().depositCash(savings);
        ASSERT_EQ(profile().cash(), cash);
        ASSERT_EQ(profile().deposit(), savings);
    }

    // Valid only between open() and the screen's remove(), after which transferPopUp() gives null.
    MoneyTransferPopUp& popUp() { return *bank->transferPopUp(); }
    // Opens the pop-up from its button and lets it grow.
    void openTransfer(bool deposit) {
        // Both buttons open the same pop-up object; which one was pressed decides the direction of
        // the move. The button must be active, so the balance it draws on must not be zero.
        pressAt(deposit ? *bank->depositButton() : *bank->withdrawButton());
        run(0.7);
        ASSERT_TRUE(popUp().isOpen());
    }
    // Taps the field (its whole text selected) and types over it.
    void typeAmount(const std::string& text) {
        pressAt(*popUp().amountField());
        input().textInput(text);
        frames(1);
    }
    // Does not check that the pop-up closed, since several tests expect OK to be refused and the
    // pop-up to stay.
    void ok() {
        pressAt(*popUp().panel()->childByName(MoneyTransferPopUp::OK_BUTTON.name));
        run(0.7);
    }
    void closeButton() {
        pressAt(*popUp().panel()->childByName(MoneyTransferPopUp::CLOSE_BUTTON.name));
        run(0.7);
    }
    std::string cashLine() const { return bank->cashField()->text(); }
    std::string savingsLine() const { return bank->savingsField()->text(); }
    // Gives an empty string when no notice is open, so a missing notice fails a text comparison
    // instead of matching text left from an earlier one.
    std::string popUpText() const {
        auto& p = PopUpHandler::instance();
        return p.isOpen() ? p.displayText()->text() : std::string();
    }

    // Reads the file afresh on each call and keeps the usage events only. Events pile up over a
    // test's rounds, so callers compare the count before and after a step. A file that does not
    // exist yet gives an empty list.
    std::vector<std::string> analyticsLines() const {
        std::vector<std::string> lines;
        std::ifstream in(dir.file("analytics.jsonl"));
        for (std::string line; std::getline(in, line);)
            if (line.find("\"kind\":\"event\"") != std::string::npos)
                lines.push_back(line);
        return lines;
    }

    std::shared_ptr<BankScreen> bank;
};

// Needs no fixture because readAmount is static. The whole text must be ASCII digits, otherwise
// the amount is 0 rather than the part that could be read: "12.5" gives 0, not 12. Numbers too
// large for 64 bits stop at the maximum. 4294967296 is 2^32, which would turn into 0 if it passed
// through a 32-bit integer.
TEST(BankAmount, ReadsOnlyPlainDigitsAndNeverWraps) {
    const std::vector<std::pair<std::string, int64_t>> cases = {
        {"", 0},
        {"0", 0},
        {"1500", 1500},
        {"007", 7},
        {"-5", 0},
        {"+5", 0},
        {"12.5", 0},
        {"1 000", 0},
        {"1e3", 0},
        {"abc", 0},
        {"\xE1\x9F\xA1\xE1\x9F\xA0", 0},  // Khmer digits one zero
        {"\xEF\xBC\x91", 0},              // a full-width one
        {"4294967296", 4294967296},       // past 32 bits, read exactly
        {"999999999999999", 999999999999999},
        {"9223372036854775807", MAX64},
        {"99999999999999999999999", MAX64},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MoneyTransferPopUp::readAmount(text), value);
    }
}

TEST_F(BankTest, BalancesAndButtonsFollowTheProfile) {
    struct Case {
        int64_t cash, savings;
    };
    // Covers both balances empty, each one alone and both filled, so a button tied to the wrong
    // balance shows up.
    for (const Case c : {Case{0, 0}, Case{500, 0}, Case{0, 300}, Case{1234567, 89}}) {
        SCOPED_TRACE(std::to_string(c.cash) + "/" + std::to_string(c.savings));
        profile().resetData();
        profileWith(c.cash, c.savings);
        open();
        EXPECT_EQ(cashLine(), "$" + std::to_string(c.cash));
        EXPECT_EQ(savingsLine(), "$" + std::to_string(c.savings));
        EXPECT_EQ(bank->depositButton()->isActive(), c.cash > 0);
        EXPECT_EQ(bank->withdrawButton()->isActive(), c.savings > 0);
        EXPECT_TRUE(bank->exitButton()->isActive());
        bank->remove();
        bank.reset();
    }
}

TEST_F(BankTest, VietnameseGroupsTheBalancesFromTheFirstFrame) {
    Localization::setLanguage(Localization::VN);
    profileWith(1234567, 0);
    open();
    EXPECT_EQ(cashLine(), "$" + Localization::numberFormat(1234567));
    // Guards the line above it: if numberFormat returned bare digits, both sides there would agree
    // and prove nothing.
    EXPECT_NE(cashLine(), "$1234567");
}

// What the field, OK and the close button let through, from cash 1500 and savings 700.
TEST_F(BankTest, TransfersMoveOnlyWhatIsHeld) {
    // The typed text and the field's text differ where the field cuts a number down to the balance
    // the move draws on: 1501 becomes 1500 for a deposit. Text that is not a plain number stays as
    // typed and is read as 0, so OK closes the pop-up and moves nothing.
    struct Case {
        const char* label;
        bool deposit;
        std::string typed;  // "" leaves the untouched "0"
        bool closeInstead;
        std::string fieldBeforeOk;
        int64_t cashAfter, savingsAfter;
        // True for each OK here, even one that moves 0; closing the pop-up instead sends no event.
        bool usageEvent;
    };
    const std::string nines(15, '9');
    // 4294967297 is 2^32 + 1, so a cut to 32 bits would deposit 1 instead of the whole 1500.
    const Case cases[] = {
        {"deposit part", true, "500", false, "500", 1000, 1200, true},
        {"deposit exactly the cash", true, "1500", false, "1500", 0, 2200, true},
        {"deposit fifteen nines", true, nines, false, "1500", 0, 2200, true},
        {"deposit past 32 bits", true, "4294967297", false, "1500", 0, 2200, true},
        {"deposit one more than held", true, "1501", false, "1500", 0, 2200, true},
        {"deposit the untouched zero", true, "", false, "0", 1500, 700, true},
        {"deposit typed zero", true, "0", false, "0", 1500, 700, true},
        {"deposit a negative", true, "-300", false, "-300", 1500, 700, true},
        {"deposit a decimal", true, "2.5", false, "2.5", 1500, 700, true},
        {"deposit Khmer digits", true, "\xE1\x9F\xA1\xE1\x9F\xA0", false, "\xE1\x9F\xA1\xE1\x9F\xA0", 1500, 700, true},
        {"deposit then close", true, "400", true, "400", 1500, 700, false},
        {"withdraw part", false, "200", false, "200", 1700, 500, true},
        {"withdraw exactly the savings", false, "700", false, "700", 2200, 0, true},
        {"withdraw more than held", false, "99999", false, "700", 2200, 0, true},
        {"withdraw then close", false, "700", true, "700", 1500, 700, false},
    };
    // Other scripts are let into the field outside English; the reading is the same.
    Localization::setLanguage(Localization::KH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        profile().resetData();
        profile().isTutorialFirstTime(BankScreen::TUTORIAL.key);
        profileWith(1500, 700);
        open();
        openTransfer(c.deposit);
        EXPECT_EQ(popUp().amountField()->text(), "0") << "always opens with 0";
        if (!c.typed.empty()) typeAmount(c.typed);
        EXPECT_EQ(popUp().amountField()->text(), c.fieldBeforeOk);
        const size_t before = analyticsLines().size();
        if (c.closeInstead)
            closeButton();
        else
            ok();
        EXPECT_FALSE(popUp().isOpen());
        EXPECT_EQ(profile().cash(), c.cashAfter);
        EXPECT_EQ(profile().deposit(), c.savingsAfter);
        EXPECT_EQ(profile().cash() + profile().deposit(), 2200) << "money neither made nor lost";
        const auto events = analyticsLines();
        // Stops the test on a wrong count, because events.back() below needs at least one line.
        ASSERT_EQ(events.size(), before + (c.usageEvent ? 1 : 0));
        if (c.usageEvent) {
            EXPECT_NE(events.back().find(std::string("\"action\":\"") + (c.deposit ? "depositCash" : "withdrawCash")),
                      std::string::npos);
        }
        // The refreshed screen after the close.
        EXPECT_TRUE(bank->inputEnabled());
        EXPECT_EQ(cashLine(), "$" + std::to_string(c.cashAfter));
        EXPECT_EQ(savingsLine(), "$" + std::to_string(c.savingsAfter));
        // Moving a whole balance must switch its button off: depositing all 1500 leaves no cash,
        // so only withdrawing stays possible.
        EXPECT_EQ(bank->depositButton()->isActive(), c.cashAfter > 0);
        EXPECT_EQ(bank->withdrawButton()->isActive(), c.savingsAfter > 0);
        EXPECT_EQ(popUp().amountField()->text(), "0") << "set back once closed";
        bank->remove();
        bank.reset();
    }
}

// An empty field is not the same as a typed 0, although readAmount gives 0 for both: with "0" OK
// closes the pop-up, with nothing in the field it stays open and the bank behind it stays blocked
// until the close button is pressed.
TEST_F(BankTest, AnEmptyFieldKeepsThePopUpOpen) {
    profileWith(800, 0);
    open();
    openTransfer(true);
    pressAt(*popUp().amountField());
    input().keyDown(8, 8);  // backspace over the selected "0"
    input().keyUp(8, 8);
    frames(1);
    ASSERT_EQ(popUp().amountField()->text(), "");
    ok();
    EXPECT_TRUE(popUp().isOpen());
    EXPECT_FALSE(bank->inputEnabled());
    EXPECT_EQ(profile().cash(), 800);
    closeButton();
    EXPECT_TRUE(bank->inputEnabled());
}

TEST_F(BankTest, AStoredTransferIsWholeAfterARestart) {
    profileWith(1500, 700);
    open();
    openTransfer(true);
    typeAmount("600");
    ok();
    // What a restart reads: the store as it is now.
    PlayerData::instance().initGuest();
    // 1500 - 600 and 700 + 600. Both balances are checked after the reload, so a move of which
    // only one half was stored would fail.
    EXPECT_EQ(profile().cash(), 900);
    EXPECT_EQ(profile().deposit(), 1300);
}

// Interest is worked out when the bank is opened, for the days passed since it was last taken.
TEST_F(BankTest, InterestOverDaysIsAnnouncedOnce) {
    struct Case {
        int64_t savings;
        int days;
        int64_t interest, savingsAfter;
    };
    constexpr int64_t MAX = zandrel::ProfileRecord::MONEY_MAX;
    // One percent a day, rounded down each day and added before the next: 10000 earns 100, 101 and
    // 102, together 303. 99 earns less than one a day, so five days still give 0. Near the ceiling
    // only what fits is paid: 2140000000 would earn 21400000 but gets the 7483647 left below MAX.
    const Case cases[] = {{1000, 2, 20, 1020},        {1000, 0, 0, 1000},        {99, 5, 0, 99},
                          {10000, 3, 303, 10303},     {150, 1, 1, 151},          {2140000000, 1, 7483647, MAX},
                          {MAX, 4, 0, MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.savings) + " for " + std::to_string(c.days));
        profile().resetData();
        profile().isTutorialFirstTime(BankScreen::TUTORIAL.key);
        profileWith(0, c.savings);
        for (int d = 0; d < c.days; ++d) profile().incrementDay();
        open();
        if (c.interest > 0) {
            // The notice must name the amount really credited, so at the ceiling it shows the
            // reduced figure.
            EXPECT_EQ(popUpText(), zandrel::lprintf(BankScreen::LOC_EARNINT, {{"interest", std::to_string(c.interest)}}));
            EXPECT_FALSE(bank->inputEnabled());
            pressAt(*PopUpHandler::instance().okButton());
            run(0.5);
        } else {
            EXPECT_FALSE(PopUpHandler::instance().isOpen());
        }
        EXPECT_TRUE(bank->inputEnabled());
        EXPECT_EQ(savingsLine(), "$" + std::to_string(c.savingsAfter));
        bank->remove();
        bank.reset();
        // No day has passed since the first visit, so there is nothing left to pay and no notice
        // may appear.
        open();  // the same day again
        EXPECT_FALSE(PopUpHandler::instance().isOpen()) << "a second visit says nothing";
        bank->remove();
        bank.reset();
    }
}

// A move refused at the ceiling, or one the store cannot write, keeps the
// pop-up open under a notice that says why; no balance moves and no usage
// event is sent. Once the notice is closed the pop-up takes input again.
TEST_F(BankTest, RefusedMovesAreExplainedAndSendNothing) {
    constexpr int64_t MAX = zandrel::ProfileRecord::MONEY_MAX;
    struct Case {
        const char* label;
        int64_t cash, savings;
        bool deposit, storeRefuses;
        const char* notice;
    };
    // The ceiling applies to the balance that receives the money: with MAX - 10 already there, 10
    // more would fit but the typed 500 does not.
    const Case cases[] = {
        {"deposit past the ceiling", 1000, MAX - 10, true, false, zandrel::SharedText::PAST_CEILING},
        {"withdrawal past the ceiling", MAX - 10, 1000, false, false, zandrel::SharedText::PAST_CEILING},
        {"deposit not stored", 1000, 500, true, true, zandrel::SharedText::UNSAVED},
        {"withdrawal not stored", 1000, 500, false, true, zandrel::SharedText::UNSAVED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        profile().resetData();
        profile().isTutorialFirstTime(BankScreen::TUTORIAL.key);
        profileWith(0, c.savings);
        // Cash is set on its own after the savings, because profileWith would first put the sum of
        // both into cash, and here that sum passes the ceiling.
        ASSERT_TRUE(profile().setCash(c.cash));
        open();
        openTransfer(c.deposit);
        typeAmount("500");
        const size_t events = analyticsLines().size();
        // Writes are refused only around the press of OK, so that opening the bank and the pop-up
        // runs normally and the transfer is the step that meets the refusal.
        ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(c.storeRefuses));
        ok();
        ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
        EXPECT_EQ(popUpText(), Localization::getTranslation(c.notice));
        EXPECT_TRUE(popUp().isOpen()) << "the pop-up stays where it was";
        EXPECT_EQ(profile().cash(), c.cash);
        EXPECT_EQ(profile().deposit(), c.savings);
        // The checks above saw the balances in memory; reloading shows that the stored ones did
        // not move either.
        PlayerData::instance().initGuest();  // what a restart reads
        EXPECT_EQ(profile().cash(), c.cash);
        EXPECT_EQ(profile().deposit(), c.savings);
        EXPECT_EQ(analyticsLines().size(), events) << "no usage event for a move not made";
        // The notice lies over the pop-up, so it is dismissed first; only then can the close
        // button be reached.
        pressAt(*PopUpHandler::instance().okButton());
        run(0.5);
        closeButton();
        EXPECT_TRUE(bank->inputEnabled());
        bank->remove();
        bank.reset();
    }
}

// Interest the store cannot mark as taken stays pending, and the visit says so.
TEST_F(BankTest, InterestThatCannotBeTakenIsKeptAndToldOfLater) {
    profileWith(0, 1000);
    // The day passes before writes are refused, so what fails is taking the interest and not the
    // change of day.
    profile().incrementDay();
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    open();
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    EXPECT_EQ(popUpText(), Localization::getTranslation(zandrel::SharedText::UNSAVED));
    pressAt(*PopUpHandler::instance().okButton());
    run(0.5);
    bank->remove();
    bank.reset();
    // No further day passes between the visits, so the 10 announced now is the one percent of 1000
    // left pending by the first.
    open();
    EXPECT_EQ(popUpText(), zandrel::lprintf(BankScreen::LOC_EARNINT, {{"interest", "10"}}));
}

TEST_F(BankTest, FirstVisitOpensTheTutorialWithTheNoticeOverIt) {
    // Undoes the seen mark set in SetUp. Interest is made due as well, so that tutorial and notice
    // open on the same visit.
    profile().resetData();  // no tutorial seen
    profileWith(0, 1000);
    profile().incrementDay();
    open();
    ASSERT_TRUE(bank->tutorial()->isOpen());
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    // The notice lies above the tutorial's panel.
    const auto notice = PopUpHandler::instance().main();
    // A higher child index is drawn later, and so on top.
    EXPECT_GT(screen->childIndex(notice.get()), screen->childIndex(bank->tutorial()->panel().get()));
    EXPECT_FALSE(bank->tutorial()->tutorialButton()->isActive());
    pressAt(*PopUpHandler::instance().okButton());
    run(0.5);
    bank->remove();
    bank.reset();
    open();
    EXPECT_FALSE(bank->tutorial()->isOpen()) << "only the first visit";
}

// The rewards step up at 1000, 3000 and 8000, each tested with the amount just below it. One
// deposit can complete several assignments at once: 3000 earns 100 + 300, and 8000 earns all
// three, 900.
TEST_F(BankTest, SavingsAssignmentsByTheDepositedAmount) {
    struct Case {
        int64_t amount;
        int64_t rewards;  // easy 100, moderate 300, difficult 500
    };
    const Case cases[] = {{999, 0}, {1000, 100}, {2999, 100}, {3000, 400}, {7999, 400}, {8000, 900}};
    auto& server = zandrel::ServerInterface::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        server.setLoggedIn(true);
        server.setKey("session");
        // The savings assignments 5, 12 and 19 are the current ones of their difficulties.
        std::vector<double> draws = {(4 + 0.5) / 7, (4 + 0.5) / 7, (4 + 0.5) / 7};
        // The lambda owns its copy of the draws and its position in them. After the first three it
        // returns 0.0, so later draws are fixed too. It is restarted each round because the round
        // before may have completed assignments.
        AssignmentManager::instance().restart([draws, i = size_t(0)]() mutable { return i < 3 ? draws[i++] : 0.0; });
        ASSERT_EQ(AssignmentManager::instance().getCurrentAssignmentByDifficulty(0)->id, 5);
        ASSERT_EQ(AssignmentManager::instance().getCurrentAssignmentByDifficulty(1)->id, 12);
        ASSERT_EQ(AssignmentManager::instance().getCurrentAssignmentByDifficulty(2)->id, 19);
        profile().resetData();
        profile().isTutorialFirstTime(BankScreen::TUTORIAL.key);
        profileWith(10000, 0);
        open();
        openTransfer(true);
        typeAmount(std::to_string(c.amount));
        ok();
        EXPECT_EQ(profile().deposit(), c.amount);
        // Rewards are paid into cash, not savings: depositing 3000 of 10000 leaves 7000, and the
        // 400 earned makes 7400.
        EXPECT_EQ(profile().cash(), 10000 - c.amount + c.rewards);
        EXPECT_EQ(cashLine(), "$" + std::to_string(10000 - c.amount + c.rewards)) << "the reward shows at once";
        bank->remove();
        bank.reset();
    }
}

// The 9000 withdrawn is above each threshold of the savings assignments, so if withdrawals were
// reported as deposits are, cash would end above 9000 and the easy assignment would no longer be
// number 5.
TEST_F(BankTest, WithdrawalsReportNoAssignment) {
    auto& server = zandrel::ServerInterface::instance();
    server.setLoggedIn(true);
    server.setKey("session");
    std::vector<double> draws = {(4 + 0.5) / 7, (4 + 0.5) / 7, (4 + 0.5) / 7};
    AssignmentManager::instance().restart([draws, i = size_t(0)]() mutable { return i < 3 ? draws[i++] : 0.0; });
    profileWith(0, 9000);
    open();
    openTransfer(false);
    typeAmount("9000");
    ok();
    EXPECT_EQ(profile().cash(), 9000);
    EXPECT_EQ(AssignmentManager::instance().getCurrentAssignmentByDifficulty(0)->id, 5);
}

TEST_F(BankTest, ExitLeavesForTheMapAndRemoveFreesEverything) {
    profileWith(100, 100);
    open();
    pressAt(*bank->exitButton());
    // Read straight after the press: the next screen is already set before the transition has had
    // time to run.
    const auto next = zandrel::TransitionScreen::instance().currentScreen();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<zandrel::MapScreen>(next), nullptr);
    run(2.5);
    bank->remove();
    // After remove() the accessors give null, while the BankScreen object itself lives until the
    // reset below.
    EXPECT_EQ(bank->root(), nullptr);
    EXPECT_EQ(bank->transferPopUp(), nullptr);
    EXPECT_EQ(bank->tutorial(), nullptr);
    // Looked for on the stage's screen container, not under the bank's root, so freeing the root
    // alone would not prove it gone.
    EXPECT_EQ(screen->childByName(zandrel::Tutorial::BUTTON.name), nullptr) << "the tutorial button went too";
    // Leaves the pointer null so that TearDown does not call remove() a second time.
    bank.reset();
}

}  // namespace

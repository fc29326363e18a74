/*
 * Drives the bank screen with taps and typed keys, comparing after each transfer the stored
 * profile with what the fields and notices show. One walk serves every test, given a window size
 * and a language. Its stages share a single profile and build on each other's balances, so
 * changing one amount shifts the figures expected after it. The last two stages are deposits that
 * must fail and leave the money as it was.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Harness.hpp"
#include "MapWalk.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/SharedText.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/bank/BankScreen.hpp"
#include "screens/bank/MoneyTransferPopUp.hpp"
#include "screens/misc/PopUpHandler.hpp"

using zandrel::BankScreen;
using zandrel::Localization;
using zandrel::MoneyTransferPopUp;
using zandrel::PlayerData;
using zandrel::PopUpHandler;
using zandrel::TransitionScreen;
using zandrel::Tutorial;
using zandrel::e2e::Harness;
using zandrel::e2e::tapOk;

namespace {

struct Visit {
    int width, height;
    std::string language;
};

// Makes a new screen on each call, so a pointer from an earlier visit no longer refers to the bank
// on display. The switch is checked with EXPECT because ASSERT cannot be used in a function that
// returns a value.
std::shared_ptr<BankScreen> enterBank(Harness& h) {
    auto bank = std::make_shared<BankScreen>();
    TransitionScreen::instance().loadNextScreen(bank);
    EXPECT_TRUE(h.waitForSwitch());
    h.frames(60);
    return bank;
}

// A guest with money from gigs comes to the bank for the first time, reads
// the tutorial, deposits, plays on for three days and comes back to the
// interest notice, then takes some money out.
void visitTheBank(const Visit& v) {
    Harness h({.width = v.width, .height = v.height, .language = v.language, .name = "bank-" + v.language});
    PlayerData& profile = PlayerData::instance();
    profile.initGuest();
    profile.resetData();
    // Set after the reset, which would otherwise replace it with a new profile's cash.
    profile.setCash(2500);

    auto bank = enterBank(h);
    ASSERT_TRUE(bank->tutorial()->isOpen()) << "first visit";
    h.screenshot("tutorial");
    ASSERT_TRUE(h.tapNamed(Tutorial::EXIT_BUTTON.name));
    h.frames(40);
    ASSERT_TRUE(bank->inputEnabled());
    h.screenshot("balances");

    ASSERT_TRUE(h.tapNamed(BankScreen::DEPOSIT_BUTTON.name));
    h.frames(50);
    ASSERT_TRUE(bank->transferPopUp()->isOpen());
    h.screenshot("deposit-popup");
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::AMOUNT_FIELD.name));
    h.type("99999");  // more than held: the field says what is held
    EXPECT_EQ(bank->transferPopUp()->amountField()->text(), "2500");
    // From 2500, one backspace leaves 250 and the typed 0 makes 2500 again; three more leave 2,
    // and 000 makes 2000.
    h.key(8, 8);  // backspace
    h.type("0");
    h.key(8, 8);
    h.key(8, 8);
    h.key(8, 8);
    h.type("000");
    EXPECT_EQ(bank->transferPopUp()->amountField()->text(), "2000");
    h.screenshot("deposit-typed");
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::OK_BUTTON.name));
    h.frames(50);
    EXPECT_EQ(profile.cash(), 500);
    EXPECT_EQ(profile.deposit(), 2000);
    EXPECT_EQ(bank->cashField()->text(), BankScreen::money(500));
    EXPECT_EQ(bank->savingsField()->text(), BankScreen::money(2000));
    h.screenshot("deposited");

    // Three game days: 20, then 20 of 2020, then 20 of 2040.
    for (int day = 0; day < 3; ++day) profile.incrementDay();
    ASSERT_TRUE(h.tapNamed(BankScreen::NAME_EXIT));
    ASSERT_TRUE(h.waitForSwitch());
    // The notice comes on entering the bank, so the days count only once the player has left and
    // returned.
    bank = enterBank(h);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    // A day adds a hundredth of the savings, rounded down: 20.2 and 20.4 both count as 20, so the
    // notice totals 60 and the savings reach 2060.
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(),
              zandrel::lprintf(BankScreen::LOC_EARNINT, {{"interest", Localization::numberFormat(60)}}));
    EXPECT_FALSE(bank->inputEnabled());
    h.screenshot("interest");
    tapOk(h);
    EXPECT_TRUE(bank->inputEnabled());
    EXPECT_EQ(bank->savingsField()->text(), BankScreen::money(2060));

    ASSERT_TRUE(h.tapNamed(BankScreen::WITHDRAW_BUTTON.name));
    h.frames(50);
    h.screenshot("withdraw-popup");
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::AMOUNT_FIELD.name));
    h.type("60");
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::OK_BUTTON.name));
    h.frames(50);
    EXPECT_EQ(profile.cash(), 560);
    EXPECT_EQ(profile.deposit(), 2000);
    h.screenshot("withdrawn");

    // A deposit the store cannot write: the pop-up stays under the notice.
    ASSERT_TRUE(h.tapNamed(BankScreen::DEPOSIT_BUTTON.name));
    h.frames(50);
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::AMOUNT_FIELD.name));
    h.type("100");
    // Writes are refused only around this OK and the frames that follow it; the steps below need
    // the store to accept them again.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::OK_BUTTON.name));
    h.frames(50);
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(zandrel::SharedText::UNSAVED));
    EXPECT_TRUE(bank->transferPopUp()->isOpen());
    h.screenshot("deposit-unsaved");
    tapOk(h);
    EXPECT_EQ(profile.cash(), 560);

    // Savings near the ceiling: the same deposit would pass it.
    constexpr int64_t MAX = zandrel::ProfileRecord::MONEY_MAX;
    // Savings are emptied first, since 2000 plus MAX - 50 would itself pass the ceiling.
    // Depositing all the cash then leaves it at 0, so it is set once more.
    ASSERT_TRUE(profile.withdrawCash(profile.deposit()));
    ASSERT_TRUE(profile.setCash(MAX - 50));
    ASSERT_TRUE(profile.depositCash(MAX - 50));
    ASSERT_TRUE(profile.setCash(60));
    // The pop-up is still the one left open by the refused deposit, with its amount typed. Only 50
    // fits below the ceiling, so both the 100 typed and the 60 held would pass it.
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::OK_BUTTON.name));
    h.frames(50);
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(),
              Localization::getTranslation(zandrel::SharedText::PAST_CEILING));
    EXPECT_TRUE(bank->transferPopUp()->isOpen());
    h.screenshot("deposit-past-ceiling");
    tapOk(h);
    EXPECT_EQ(profile.deposit(), MAX - 50);
}

}  // namespace

// Expected texts come from the game's own translations and money format, so the same walk holds in
// each language.
TEST(BankVisit, English960x640) { visitTheBank({960, 640, Localization::EN}); }
TEST(BankVisit, English1280x720) { visitTheBank({1280, 720, Localization::EN}); }
TEST(BankVisit, Khmer960x640) { visitTheBank({960, 640, Localization::KH}); }
TEST(BankVisit, Korean1280x720) { visitTheBank({1280, 720, Localization::KR}); }
TEST(BankVisit, Thai1024x768) { visitTheBank({1024, 768, Localization::TH}); }

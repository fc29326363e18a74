// A guest with money from gigs and a shopping bag comes to the headquarters:
// equips the new drum kit, sells a consumable, reads the status board and the
// trophy cabinet, then banks money and comes back to the interest notice.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Harness.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Notification.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/bank/BankScreen.hpp"
#include "screens/bank/MoneyTransferPopUp.hpp"
#include "screens/hq/HQAchievements.hpp"
#include "screens/hq/HQScreen.hpp"
#include "screens/hq/HQStatus.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/StoreSelection.hpp"
#include "screens/stores/StoreWindow.hpp"

using zandrel::HQScreen;
using zandrel::Localization;
using zandrel::PlayerData;
using zandrel::PopUpHandler;
using zandrel::TransitionScreen;
using zandrel::e2e::Harness;

namespace {

constexpr int DRUM_KIT = 41;
constexpr int GUMBALL = 4;  // 300 a unit, sells for 150
constexpr const char* EQUIP = "optionvtStr171";
constexpr const char* SELL = "optionvtStr450";

struct Visit {
    int width, height;
    const char* language;
};

void tapObject(Harness& h, const rt::DisplayObject& o) {
    const rt::Rect r = o.getBounds(nullptr);
    h.tap({r.x + r.width / 2, r.y + r.height / 2});
}

void settle(Harness& h) { h.frames(60); }

std::string tile(int id) { return zandrel::StoreSelection::NAME_PREFIX + std::to_string(id); }

void visitHeadquarters(const Visit& v) {
    const std::string language = v.language[0] ? v.language : "English";
    Harness h({.width = v.width, .height = v.height, .language = v.language,
               .name = "hq-" + language + "-" + std::to_string(v.width)});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& p = PlayerData::instance();
    p.initGuest();
    p.resetData();
    // What the gigs paid and the stores sold (the stores' own visit taps these).
    p.setCash(3000);
    p.setFame(1.75);
    p.levelUpInstrument(4);
    ASSERT_TRUE(p.buyInstrument(DRUM_KIT, 200));
    ASSERT_TRUE(p.buyItem(GUMBALL, 3, 300));
    p.obtainAchievement(1);

    auto hq = std::make_shared<HQScreen>();
    TransitionScreen::instance().loadNextScreen(hq);
    ASSERT_TRUE(h.waitForSwitch());
    ASSERT_TRUE(h.runUntil([] { return !zandrel::Notification::isProcessing(); }));
    h.frames(30);
    h.screenshot("tutorial");
    ASSERT_TRUE(h.tapNamed(zandrel::Tutorial::NAME_EXIT)) << "the first visit opens the tutorial";
    settle(h);
    h.screenshot("room");

    // The trunk: the kit bought is equipped for the drummer.
    ASSERT_TRUE(h.tapNamed("HQTrunk"));
    settle(h);
    h.screenshot("trunk");
    ASSERT_TRUE(h.tapNamed(tile(DRUM_KIT)));
    settle(h);
    h.screenshot("trunk-card");
    ASSERT_TRUE(h.tapNamed(EQUIP));
    h.frames(90);
    EXPECT_EQ(p.getEquippedInstrument(4), DRUM_KIT);
    h.screenshot("trunk-equipped");
    ASSERT_TRUE(h.tapNamed(zandrel::StoreWindow::NAME_CLOSE));
    settle(h);
    EXPECT_TRUE(hq->roomEnabled());

    // The fridge: one gumball sold back for half.
    ASSERT_TRUE(h.tapNamed("HQRefrigirator"));
    settle(h);
    h.screenshot("fridge");
    ASSERT_TRUE(h.tapNamed(tile(GUMBALL)));
    settle(h);
    ASSERT_TRUE(h.tapNamed(SELL));
    settle(h);
    ASSERT_TRUE(h.tapNamed(zandrel::ItemCountPopUp::NAME_MORE));
    h.frames(15);
    h.screenshot("fridge-picker");
    ASSERT_TRUE(h.tapNamed(zandrel::ItemCountPopUp::NAME_OK));
    h.frames(90);
    EXPECT_EQ(p.getItemCountById(GUMBALL), 2);
    EXPECT_EQ(p.cash(), 3000 - 200 - 900 + 150);
    h.screenshot("fridge-sold");
    if (PopUpHandler::instance().isOpen()) {
        tapObject(h, *PopUpHandler::instance().okButton());
        settle(h);
    }
    ASSERT_TRUE(h.tapNamed(zandrel::StoreWindow::NAME_CLOSE));
    settle(h);

    // The status board, with the cash of the sale.
    ASSERT_TRUE(h.tapNamed("HQDesk"));
    h.frames(150);
    EXPECT_EQ(hq->status()->cashField()->text(), Localization::numberFormat(2050));
    h.screenshot("status");
    ASSERT_TRUE(h.tapNamed(zandrel::HQStatus::NAME_CLOSE));
    settle(h);

    // The trophy cabinet and a card.
    ASSERT_TRUE(h.tapNamed("HQTrophyRack"));
    settle(h);
    h.screenshot("trophies");
    ASSERT_TRUE(h.tapNamed("trophy1"));
    settle(h);
    h.screenshot("trophy-card");
    ASSERT_TRUE(h.tapNamed(zandrel::ItemMenu::NAME_CLOSE));
    settle(h);
    ASSERT_TRUE(h.tapNamed(zandrel::HQAchievements::NAME_EXIT));
    settle(h);
    EXPECT_TRUE(hq->roomEnabled());
    ASSERT_TRUE(h.tapNamed(HQScreen::NAME_EXIT));
    ASSERT_TRUE(h.waitForSwitch());
    EXPECT_TRUE(std::dynamic_pointer_cast<zandrel::MapScreen>(h.currentScreen()));

    // The bank: a deposit, three days, and the interest on the way back.
    auto bank = std::make_shared<zandrel::BankScreen>();
    TransitionScreen::instance().loadNextScreen(bank);
    ASSERT_TRUE(h.waitForSwitch());
    h.frames(60);
    ASSERT_TRUE(h.tapNamed(zandrel::Tutorial::NAME_EXIT));
    h.frames(40);
    ASSERT_TRUE(h.tapNamed(zandrel::BankScreen::NAME_DEPOSIT));
    h.frames(50);
    ASSERT_TRUE(h.tapNamed(zandrel::MoneyTransferPopUp::NAME_AMOUNT));
    h.type("2000");
    ASSERT_TRUE(h.tapNamed(zandrel::MoneyTransferPopUp::NAME_OK));
    h.frames(50);
    EXPECT_EQ(p.deposit(), 2000);
    h.screenshot("bank-deposited");
    for (int day = 0; day < 3; ++day) p.incrementDay();
    ASSERT_TRUE(h.tapNamed(zandrel::BankScreen::NAME_EXIT));
    ASSERT_TRUE(h.waitForSwitch());
    bank = std::make_shared<zandrel::BankScreen>();
    TransitionScreen::instance().loadNextScreen(bank);
    ASSERT_TRUE(h.waitForSwitch());
    h.frames(60);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(),
              zandrel::lprintf(zandrel::BankScreen::LOC_EARNINT, {{"interest", Localization::numberFormat(60)}}));
    h.screenshot("bank-interest");
}

}  // namespace

TEST(HQVisit, English960x640) { visitHeadquarters({960, 640, ""}); }
TEST(HQVisit, English1280x720) { visitHeadquarters({1280, 720, ""}); }
TEST(HQVisit, Khmer960x640) { visitHeadquarters({960, 640, "Khmer"}); }
TEST(HQVisit, Korean1280x720) { visitHeadquarters({1280, 720, "Korean"}); }

// A guest earns money at the diner, buys a drum kit and three consumables,
// comes to the headquarters (through the map): equips the new kit, sells a
// consumable, reads the status board and the trophy cabinet; the next gig
// shows the drummer on the new kit; then money goes to the bank and the
// interest is announced some days later.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Harness.hpp"
#include "Roads.hpp"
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
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/CandyStoreScreen.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/stores/StoreSelection.hpp"
#include "screens/stores/StoreWindow.hpp"

namespace zandrel::e2e {
namespace {

// Bought for 200, the last amount taken off in the cash check after both purchases.
constexpr int DRUM_KIT = 41;
constexpr int GUMBALL = 4;  // 300 a unit, sells for 150
// EQUIP and SELL are object names on the stage, not shown texts, so tapNamed finds the buttons
// whichever language the visit runs in.
constexpr const char* EQUIP = "optionvtStr171";
constexpr const char* SELL = "optionvtStr450";

// One run of the visit. An empty language leaves the game's default in place.
struct Visit {
    int width, height;
    const char* language;
};

void closeTutorial(Harness& h) {
    // A toast of the switch waits behind the tutorial: none over a pop-up.
    h.frames(20);
    EXPECT_FALSE(Notification::noticeText() && Notification::noticeText()->parent());
    ASSERT_TRUE(h.tapNamed(Tutorial::EXIT_BUTTON.name)) << "the first visit opens the tutorial";
    settle(h);
}

// The diner's song from the map, played through; the drummer's picture on stage.
std::vector<uint32_t> gigAtTheDiner(Harness& h) {
    // The function returns a value, so gtest's ASSERT macros can't be used in it. Failures are
    // recorded with EXPECT, and an empty picture tells the caller that the gig never got as far as
    // the stage.
    auto list = std::dynamic_pointer_cast<SongSelectionScreen>(openPlace(h, DINER));
    EXPECT_TRUE(list);
    if (!list) return {};
    const int song = BackgroundReference::getTallimoSongs().at(0);
    EXPECT_TRUE(h.tapNamed(SongSelectionScreen::rowName(song)));
    h.frames(10);
    EXPECT_TRUE(h.tapNamed(SongSelectionScreen::ART.perform));
    EXPECT_TRUE(h.waitForSwitch());
    auto game = std::dynamic_pointer_cast<GameScreen>(h.currentScreen());
    EXPECT_TRUE(game);
    if (!game) return {};
    // Both gigs take the picture after the same 30 frames and before the first key is played, so
    // that the two pictures can be compared for the kit alone.
    h.frames(30);
    auto drummer = drummerPixels(*game);
    playOnTheKeys(h, *game, SoundReference::instance().getSoundDataByID(song)->beatList);
    h.frames(200);
    EXPECT_TRUE(h.tapNamed(ResolutionDisplay::EXIT_BUTTON.name));
    EXPECT_TRUE(h.waitForSwitch());
    return drummer;
}

// Builds the stage name of an item's tile from its id, which lets the trunk and the fridge be
// tapped by item.
std::string tile(int id) { return StoreSelection::NAME_PREFIX + std::to_string(id); }

void visitHeadquarters(const Visit& v) {
    const std::string language = v.language[0] ? v.language : "English";
    Harness h({.width = v.width, .height = v.height, .language = v.language,
               .name = "hq-" + language + "-" + std::to_string(v.width)});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& p = PlayerData::instance();
    p.initGuest();
    p.resetData();
    const auto firstKit = gigAtTheDiner(h);
    ASSERT_FALSE(firstKit.empty());
    const int64_t paid = p.cash() - 500;
    EXPECT_GT(paid, 0) << "the gig paid";
    // More gigs' worth, and the drummer's training that the kit asks for.
    p.setCash(3000);
    p.setFame(1.75);
    p.levelUpInstrument(4);

    TransitionScreen::instance().loadNextScreen(std::make_shared<CandyStoreScreen>());
    ASSERT_TRUE(h.waitForSwitch());
    h.frames(90);
    closeTutorial(h);
    buyConsumables(h, GUMBALL, 3, false);
    if (::testing::Test::HasFatalFailure()) return;
    TransitionScreen::instance().loadNextScreen(std::make_shared<MusicStoreScreen>());
    ASSERT_TRUE(h.waitForSwitch());
    closeTutorial(h);
    buyDrumKit(h, DRUM_KIT, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(p.isInstrumentObtained(DRUM_KIT));
    ASSERT_EQ(p.getItemCountById(GUMBALL), 3);
    ASSERT_EQ(p.cash(), 3000 - 900 - 200);

    auto hq = std::dynamic_pointer_cast<HQScreen>(openPlace(h, MapScreen::HQ_PLACE));
    ASSERT_TRUE(hq) << "the map's headquarters opens the headquarters";
    h.frames(20);
    EXPECT_FALSE(Notification::noticeText() && Notification::noticeText()->parent()) << "no toast over the tutorial";
    h.screenshot("tutorial");
    ASSERT_TRUE(h.tapNamed(Tutorial::EXIT_BUTTON.name)) << "the first visit opens the tutorial";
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
    ASSERT_TRUE(h.tapNamed(StoreWindow::NAME_CLOSE));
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
    ASSERT_TRUE(h.tapNamed(ItemCountPopUp::MORE_ARROW.name));
    h.frames(15);
    h.screenshot("fridge-picker");
    ASSERT_TRUE(h.tapNamed(ItemCountPopUp::OK_BUTTON.name));
    h.frames(90);
    EXPECT_EQ(p.getItemCountById(GUMBALL), 2);
    EXPECT_EQ(p.cash(), 3000 - 200 - 900 + 150);
    h.screenshot("fridge-sold");
    if (PopUpHandler::instance().isOpen()) {
        tapObject(h, *PopUpHandler::instance().okButton());
        settle(h);
    }
    ASSERT_TRUE(h.tapNamed(StoreWindow::NAME_CLOSE));
    settle(h);

    // The status board, with the cash of the sale.
    ASSERT_TRUE(h.tapNamed("HQDesk"));
    h.frames(150);
    EXPECT_EQ(hq->status()->cashField()->text(), Localization::numberFormat(2050));
    h.screenshot("status");
    ASSERT_TRUE(h.tapNamed(HQStatus::NAME.close));
    settle(h);

    // The trophy cabinet and a card.
    ASSERT_TRUE(h.tapNamed("HQTrophyRack"));
    settle(h);
    h.screenshot("trophies");
    ASSERT_TRUE(h.tapNamed("trophy1"));
    settle(h);
    h.screenshot("trophy-card");
    ASSERT_TRUE(h.tapNamed(ItemMenu::NAME_CLOSE));
    settle(h);
    ASSERT_TRUE(h.tapNamed(HQAchievements::NAME.exit));
    settle(h);
    EXPECT_TRUE(hq->roomEnabled());
    ASSERT_TRUE(h.tapNamed(HQScreen::NAME_EXIT));
    ASSERT_TRUE(h.waitForSwitch());
    EXPECT_TRUE(std::dynamic_pointer_cast<MapScreen>(h.currentScreen()));

    // The next gig: the drummer plays the new kit.
    const auto newKit = gigAtTheDiner(h);
    ASSERT_EQ(newKit.size() > 0, true);
    EXPECT_NE(newKit, firstKit) << "the drummer's picture changed with the kit";
    h.frames(60);

    // The bank: a deposit, three days, and the interest on the way back.
    auto bank = std::make_shared<BankScreen>();
    TransitionScreen::instance().loadNextScreen(bank);
    ASSERT_TRUE(h.waitForSwitch());
    h.frames(60);
    ASSERT_TRUE(h.tapNamed(Tutorial::EXIT_BUTTON.name));
    h.frames(40);
    ASSERT_TRUE(h.tapNamed(BankScreen::DEPOSIT_BUTTON.name));
    h.frames(50);
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::AMOUNT_FIELD.name));
    h.type("2000");
    ASSERT_TRUE(h.tapNamed(MoneyTransferPopUp::OK_BUTTON.name));
    h.frames(50);
    EXPECT_EQ(p.deposit(), 2000);
    h.screenshot("bank-deposited");
    for (int day = 0; day < 3; ++day) p.incrementDay();
    ASSERT_TRUE(h.tapNamed(BankScreen::NAME_EXIT));
    ASSERT_TRUE(h.waitForSwitch());
    bank = std::make_shared<BankScreen>();
    TransitionScreen::instance().loadNextScreen(bank);
    ASSERT_TRUE(h.waitForSwitch());
    h.frames(60);
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(),
              lprintf(BankScreen::LOC_EARNINT, {{"interest", Localization::numberFormat(60)}}));
    h.screenshot("bank-interest");
}

}  // namespace

// The runs cover 3:2, 16:9 and 4:3 windows, and besides the default language three whose scripts
// are not Latin.
TEST(HQVisit, English960x640) { visitHeadquarters({960, 640, ""}); }
TEST(HQVisit, English1280x720) { visitHeadquarters({1280, 720, ""}); }
TEST(HQVisit, Khmer960x640) { visitHeadquarters({960, 640, "Khmer"}); }
TEST(HQVisit, Korean1280x720) { visitHeadquarters({1280, 720, "Korean"}); }
TEST(HQVisit, Thai1024x768) { visitHeadquarters({1024, 768, "Thai"}); }

}  // namespace zandrel::e2e

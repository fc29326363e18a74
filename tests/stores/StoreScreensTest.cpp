/*
 * Plays through the candy store and the music store as a player would: a tile opens a card, Buy
 * opens a count picker or a yes/no question, and a notification ends the purchase. After each step
 * that matters the tests compare the profile in memory, the data in the store and the text on the
 * screen. The profile, store, pop-up, server and assignment objects are reached through shared
 * instances, so a test that switches one of them into a special state switches it back itself.
 * Animations need the run() calls between clicks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "StoreScreenFixture.hpp"
#include "assignments/AssignmentManager.hpp"
#include "instruments/InstrumentReference.hpp"
#include "lprintf.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Tutorial.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "server/ServerInterface.hpp"
#include "screens/stores/CandyStoreScreen.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/ItemDisplay.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/stores/StoreWindow.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::CandyStoreScreen;
using zandrel::ItemMenu;
using zandrel::Localization;
using zandrel::MusicStoreScreen;
using zandrel::PopUpHandler;
using zandrel::SoundReference;

namespace {

// --- Candy store ---

using CandyStoreTest = ScreenTest<CandyStoreScreen>;

// Cash of 100 at 25 apiece pays for exactly 4, so the purchase must end at a cash of 0.
TEST_F(CandyStoreTest, AllTheCashBuysFourAtTwentyFiveAndTheNotificationSaysSo) {
    profile().setCash(100);
    enter();
    auto& window = *store->window();
    ASSERT_EQ(window.shownTiles(), 16);
    // Tile 9 is reached by dragging, and clickShown then taps the part of it that the window
    // shows.
    scrollToBottom();
    ASSERT_EQ(window.scrollOffset(), window.scrollMaximum());
    clickShown(*window.tiles().at(9));
    run(1);
    click(*store->menu()->currentCard()->optionButton(ItemMenu::BUY));
    run(1);
    auto& picker = *store->picker();
    // Clicks until the button goes inactive. The limit of 10 ends the loop if it never does, and
    // the count check then fails.
    for (int i = 0; i < 10 && picker.moreButton()->isActive(); ++i) click(*picker.moreButton());
    EXPECT_EQ(picker.count(), 4);
    click(*picker.okButton());
    run(1);
    EXPECT_EQ(profile().cash(), 0);
    EXPECT_EQ(profile().getItemCountById(9), 4);
    // The purchase must have been written, not just made in memory.
    EXPECT_EQ(stored(), profile().exportToString());
    const std::string expected = zandrel::lprintf(
        CandyStoreScreen::LOC_BOUGHTFORPRICE,
        {{"count", 4}, {"item", Localization::getTranslation("vtStr213")}, {"price", "$" + Localization::numberFormat(100)}});
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), expected);
    EXPECT_EQ(store->menu()->entries().at(9).owned, 4) << "the cards are refilled with the new counts";
    answerNotification();
    // The last usage event carries the count as text.
    EXPECT_EQ(events().back(), Event("candyStoreScreen", "vtStr213", "4"));
}

// A purchase the store cannot write is not blamed on the cash.
TEST_F(CandyStoreTest, APurchaseTheStoreRefusesSaysSoAndMovesNothing) {
    profile().setCash(100);
    enter();
    // Taken after entering, so whatever the visit itself writes is not mistaken for part of the
    // purchase.
    const std::string before = stored();
    scrollToBottom();
    clickShown(*store->window()->tiles().at(9));
    run(1);
    click(*store->menu()->currentCard()->optionButton(ItemMenu::BUY));
    run(1);
    click(*store->picker()->moreButton());
    ASSERT_EQ(store->picker()->count(), 1);
    // Refused only from here on, so the write of the purchase is the one that fails.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    click(*store->picker()->okButton());
    run(1);
    // Writes are allowed again before the other checks, because the store is shared and a later
    // test would otherwise inherit the refusal.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(zandrel::SharedText::UNSAVED));
    EXPECT_EQ(profile().cash(), 100);
    EXPECT_EQ(profile().getItemCountById(9), 0);
    EXPECT_EQ(stored(), before);
    // Together with the line above this shows that neither side moved: the store still holds the
    // old data and the profile in memory still matches it.
    EXPECT_EQ(stored(), profile().exportToString());
    answerNotification();
    EXPECT_TRUE(store->menu()->inputEnabled()) << "the card comes back";
}

// A count is chosen first, so Back has something to throw away.
TEST_F(CandyStoreTest, BackFromThePickerMovesNothing) {
    profile().setCash(500);
    enter();
    const std::string before = stored();
    click(*store->window()->tiles().at(0));
    run(1);
    click(*store->menu()->currentCard()->optionButton(ItemMenu::BUY));
    run(1);
    click(*store->picker()->moreButton());
    click(*store->picker()->backButton());
    run(1);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(store->menu()->inputEnabled()) << "the card comes back";
}

// Does not use enter(), which would close the tutorial before it could be checked. The second
// screen is a new object, so the first visit has to be remembered outside the screen.
TEST_F(CandyStoreTest, TheTutorialOpensByItselfOnlyOnTheFirstVisit) {
    store = std::make_shared<CandyStoreScreen>();
    store->init([] {}, nullptr);
    store->show(*screen);
    run(CandyStoreScreen::TUTORIAL_DELAY + 0.5);
    EXPECT_TRUE(store->tutorial()->isOpen());
    store->remove();
    store = std::make_shared<CandyStoreScreen>();
    store->init([] {}, nullptr);
    store->show(*screen);
    run(CandyStoreScreen::TUTORIAL_DELAY + 0.5);
    EXPECT_FALSE(store->tutorial()->isOpen());
    EXPECT_TRUE(store->window()->isOpen());
}

// --- Music store ---

class MusicStoreTest : public ScreenTest<MusicStoreScreen> {
protected:
    // Cash and a drum level of 2, then Buy on the card of the second drum kit (200).
    void askForTheSecondDrumKit(int64_t cash) {
        // Cash and level are set before the screen is built, and one level-up takes the drums from
        // 1 to 2, which unlocks the second kit. It ends right after Buy, leaving the pop-up to the
        // test: the question, or the notification when the cash falls short.
        profile().setCash(cash);
        profile().levelUpInstrument(zandrel::InstrumentReference::DRUMS);
        enter();
        store->openInstruments(zandrel::InstrumentReference::DRUMS);
        run(1);
        click(*store->window()->tiles().at(1));
        run(1);
        // Taken with the card already open, so a later difference can only come from Buy and what
        // follows it.
        before = stored();
        click(*store->menu()->currentCard()->optionButton(ItemMenu::BUY));
        run(1);
    }
    // The stored data just before Buy, for tests which expect that nothing changes.
    std::string before;
};

// The tile of the model at place i of a type: what it says and whether it opens a card.
TEST_F(MusicStoreTest, ModelsUnlockExactlyAtTheirLevel) {
    const int type = zandrel::InstrumentReference::ACOUSTIC_GUITAR;
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        // Each pass starts again at level 1 and climbs level - 1 times, so nothing carries over
        // from the pass before.
        profile().resetData();
        for (int l = 1; l < level; ++l) profile().levelUpInstrument(type);
        ASSERT_EQ(profile().getInstrumentLevel(type), level);
        enter();
        store->openInstruments(type);
        const auto& tiles = store->window()->tiles();
        const auto models = zandrel::InstrumentReference::instance().getInstrumentListtByInstrumentID(type);
        ASSERT_EQ(store->window()->shownTiles(), 10);
        for (size_t i = 0; i < models.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& m = *models[i];
            const auto& tile = *tiles[i];
            EXPECT_EQ(tile.tag, m.id);
            // The first model counts as purchased even in a profile just reset, so its tile is
            // closed at every level.
            if (i == 0) {
                EXPECT_FALSE(tile.isActive());
                EXPECT_EQ(tile.nameText()->text(), Localization::getTranslation(MusicStoreScreen::TEXT.purchased));
            } else if (m.levelRequired <= level) {
                EXPECT_TRUE(tile.isActive());
                EXPECT_EQ(tile.nameText()->text(), Localization::getTranslation(m.name));
            } else {
                // A locked model shows the level it needs in place of its name.
                EXPECT_FALSE(tile.isActive());
                EXPECT_EQ(tile.nameText()->text(),
                          zandrel::lprintf(MusicStoreScreen::TEXT.unlock, {{"level", m.levelRequired}}));
            }
        }
        // The first model is owned and has no card. At level 4 that leaves three cards, at level 1
        // none.
        EXPECT_EQ(store->menu()->entries().size(), static_cast<size_t>(level - 1)) << "one card a buyable model";
        // The fixture removes only the screen it holds at the end, so each pass removes its own
        // before enter() builds the next.
        store->remove();
        store.reset();
    }
}

TEST_F(MusicStoreTest, TheSheetOffersLoopsUpToTheLevelAndNeverAFranchiseSong) {
    profile().levelUpInstrument(zandrel::InstrumentReference::DRUMS);
    enter();
    store->openSheet();
    const auto& window = *store->window();
    int buyable = 0, locked = 0;
    for (int i = 0; i < window.shownTiles(); ++i) {
        const auto& tile = *window.tiles()[static_cast<size_t>(i)];
        // A tile's tag is the id of its sound, which leads from the screen back to the reference
        // data.
        const auto* sound = SoundReference::instance().getSoundDataByID(tile.tag);
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->instrumentID, SoundReference::TALLIMO_SONG);
        EXPECT_FALSE(profile().isSoundObtained(sound->id));
        const bool open = profile().getInstrumentLevel(sound->instrumentID) >= sound->levelRequired;
        // The level that counts is that of the loop's own instrument; the others stay at 1 while
        // the drums are at 2.
        EXPECT_EQ(tile.isActive(), open) << "loop " << sound->id;
        (open ? buyable : locked)++;
    }
    EXPECT_EQ(window.shownTiles(), 94 - 18);
    // Both kinds must occur, or the check in the loop would have tested only one of them.
    EXPECT_GT(buyable, 0);
    EXPECT_GT(locked, 0);
    // Locked loops have a tile but no card.
    EXPECT_EQ(store->menu()->entries().size(), static_cast<size_t>(buyable));
}

TEST_F(MusicStoreTest, ABoughtLoopLeavesTheSheetAndABoughtModelBecomesAPurchasedTile) {
    profile().setCash(100000);
    enter();
    store->openSheet();
    run(1);
    const int before = store->window()->shownTiles();
    // Read before the purchase, since the loop is gone from the sheet afterwards.
    const int loop = store->menu()->entries().front().id;
    const int price = SoundReference::instance().getSoundDataByID(loop)->cost;
    click(*store->window()->tiles().at(0));  // the first loop on the sheet is buyable at level 1
    run(1);
    // Makes sure that the first tile and the first card are the same loop, on which the price and
    // the checks below depend.
    ASSERT_EQ(store->menu()->currentCard()->id(), loop);
    click(*store->menu()->currentCard()->optionButton(ItemMenu::BUY));
    run(1);
    click(*PopUpHandler::instance().yesButton());
    run(1);
    EXPECT_TRUE(profile().isSoundObtained(loop));
    EXPECT_EQ(profile().cash(), 100000 - price);
    // The open window is refilled at once, before the notification is answered.
    EXPECT_EQ(store->window()->shownTiles(), before - 1);
    EXPECT_TRUE(store->window()->isOpen());
    answerNotification();

    // At level 2 the second keyboard is the one model to buy, so its card is entry 0 although its
    // tile is at place 1.
    profile().levelUpInstrument(zandrel::InstrumentReference::KEYBOARD);
    store->openInstruments(zandrel::InstrumentReference::KEYBOARD);
    run(1);
    click(*store->window()->tiles().at(1));
    run(1);
    click(*store->menu()->currentCard()->optionButton(ItemMenu::BUY));
    run(1);
    // Checked before the answer, because the purchase empties the list of cards that the name is
    // read from.
    EXPECT_EQ(events().back(), Event("musicStoreScreen", "buy", store->menu()->entries().at(0).name))
        << "sent as the question opens";
    click(*PopUpHandler::instance().yesButton());
    run(1);
    const auto& tile = *store->window()->tiles().at(1);
    EXPECT_FALSE(tile.isActive());
    EXPECT_EQ(tile.nameText()->text(), Localization::getTranslation(MusicStoreScreen::TEXT.purchased));
    EXPECT_TRUE(store->menu()->entries().empty());
    EXPECT_EQ(stored(), profile().exportToString());
}

// One below the price of 200. The refusal comes straight after Buy, without a question first.
TEST_F(MusicStoreTest, TooLittleCashGetsTheNotificationAndChangesNothing) {
    askForTheSecondDrumKit(199);
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(zandrel::SharedText::NO_MONEY));
    answerNotification();
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(store->menu()->inputEnabled()) << "the card comes back";
}

TEST_F(MusicStoreTest, APurchaseTheStoreRefusesSaysSoAndChangesNothing) {
    // Exactly the price, so the cash cannot be the reason for the refusal.
    askForTheSecondDrumKit(200);
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    click(*PopUpHandler::instance().yesButton());
    run(1);
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), Localization::getTranslation(zandrel::SharedText::UNSAVED));
    // The id of the second drum kit, which the next test expects to be obtained once the same
    // purchase goes through.
    EXPECT_FALSE(profile().isInstrumentObtained(41));
    EXPECT_EQ(profile().cash(), 200);
    EXPECT_EQ(stored(), before);
    answerNotification();
    EXPECT_TRUE(store->menu()->inputEnabled()) << "the card comes back";
}

TEST_F(MusicStoreTest, ExactlyThePriceBuysAndCompletesTheModelAssignment) {
    auto& assignments = zandrel::AssignmentManager::instance();
    // Draw until the easy assignment is the one of buying a model.
    double r = 0;
    // Tries first draws from 0 upward in steps of 0.001. If none leads to assignment 7, r ends at
    // 1 or above and the check after the loop fails.
    for (; r < 1; r += 0.001) {
        // The first draw picks the easy one; later draws move on, so a completed one is replaced.
        assignments.restart([r, n = 0]() mutable { return n++ == 0 ? r : std::fmod(0.37 * n, 1.0); });
        if (assignments.getCurrentAssignmentByDifficulty(zandrel::AssignmentManager::EASY)->id == 7) break;
    }
    ASSERT_LT(r, 1);
    auto& server = zandrel::ServerInterface::instance();
    // Logged in only for the purchase and logged out again before the checks, as the server
    // interface is shared.
    server.setLoggedIn(true);
    server.setKey("session");
    askForTheSecondDrumKit(200);
    click(*PopUpHandler::instance().yesButton());
    run(1);
    server.setLoggedIn(false);
    server.setKey("");
    EXPECT_TRUE(profile().isInstrumentObtained(41));
    // The kit takes all 200, so what remains is exactly the reward of the easy assignment.
    EXPECT_EQ(profile().cash(), 0 + zandrel::AssignmentManager::getDifficultyRewards(zandrel::AssignmentManager::EASY));
    EXPECT_NE(assignments.getCurrentAssignmentByDifficulty(zandrel::AssignmentManager::EASY)->id, 7);
    // Gives the shared manager its usual random source back, or later tests would go on with the
    // fixed draws.
    assignments.restart(zandrel::AssignmentManager::defaultRandom());
}

// Opening a window must switch the room behind it off, and closing it by its own button must
// switch the room on again.
TEST_F(MusicStoreTest, TheRoomIsDeafWhileAWindowIsOpen) {
    enter();
    EXPECT_TRUE(store->roomEnabled());
    store->openInstruments(zandrel::InstrumentReference::BASS_GUITAR);
    run(1);
    EXPECT_FALSE(store->roomEnabled());
    click(*store->window()->closeButton());
    run(1);
    EXPECT_TRUE(store->roomEnabled());
}

}  // namespace

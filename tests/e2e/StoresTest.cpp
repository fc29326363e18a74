/*
 * Sends a guest with a known sum of cash through the candy store and the music store and checks
 * what was bought, what was paid and what was saved. The helpers enter and closeTutorial bring a
 * store to the point where it can be used, and the shared purchase helpers then work its tiles and
 * cards. Both stores are visited in one game on one profile, so the second visit builds on the
 * cash and items left by the first. The last step reads the profile back from the store and
 * compares it with the same sums.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Harness.hpp"
#include "Roads.hpp"
#include "instruments/InstrumentReference.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileRecord.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/Stage.hpp"
#include "screens/Notification.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/stores/CandyStoreScreen.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/stores/StoreWindow.hpp"

using zandrel::CandyStoreScreen;
using zandrel::ItemCountPopUp;
using zandrel::ItemMenu;
using zandrel::MusicStoreScreen;
using zandrel::PlayerData;
using zandrel::PopUpHandler;
using zandrel::Tutorial;
using zandrel::e2e::buyConsumables;
using zandrel::e2e::buyDrumKit;
using zandrel::e2e::Harness;
using zandrel::e2e::settle;

namespace {

// Covers both purchases: 5000 - 3 * 300 - 200 leaves 3900.
constexpr int START_CASH = 5000;
constexpr int GUMBALL = 4;       // 300 a unit
constexpr int DRUM_KIT = 41;     // the second drum kit: 200, level 2

// A guest with cash, straight into a store.
void enter(Harness& h, const zandrel::IScreenPtr& store) {
    // An ASSERT in here ends this helper but not the test that called it, so the caller has to
    // look at HasFatalFailure() afterwards.
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& p = PlayerData::instance();
    p.initGuest();
    p.setCash(START_CASH);
    // The drum kit bought later needs level 2, hence the level-up. Cash and level are set before
    // the store is loaded, so that it opens on the finished profile.
    p.levelUpInstrument(zandrel::InstrumentReference::DRUMS);
    zandrel::TransitionScreen::instance().loadNextScreen(store);
    ASSERT_TRUE(h.waitForSwitch());
    h.frames(90);
}

void closeTutorial(Harness& h) {
    // The achievement of the level-up waits behind the tutorial: no toast over a pop-up.
    h.frames(20);
    // No toast can mean either that no notice text exists or that it exists without a parent, off
    // the display. Both pass.
    EXPECT_FALSE(zandrel::Notification::noticeText() && zandrel::Notification::noticeText()->parent());
    ASSERT_TRUE(h.tapNamed(Tutorial::EXIT_BUTTON.name)) << "the first visit opens the tutorial";
    h.frames(60);
}

struct Visit {
    int width;
    int height;
    const char* language;
};

class Stores : public ::testing::TestWithParam<Visit> {};

// The cash is followed step by step: 5000 at the start, 4100 after three units at 300, 3900 after
// the kit at 200.
TEST_P(Stores, AGuestBuysADrumKitAndThreeConsumables) {
    const Visit v = GetParam();
    const std::string name = std::string("stores-") + (v.language[0] ? v.language : "English");
    {
        Harness h({.width = v.width, .height = v.height, .language = v.language, .name = name});
        auto candy = std::make_shared<CandyStoreScreen>();
        enter(h, candy);
        // Without this the test would carry on in a store that was never reached.
        if (HasFatalFailure()) return;
        closeTutorial(h);
        h.screenshot("candy-window");
        buyConsumables(h, GUMBALL, 3, true);
        if (HasFatalFailure()) return;
        PlayerData& p = PlayerData::instance();
        EXPECT_EQ(p.getItemCountById(GUMBALL), 3);
        EXPECT_EQ(p.cash(), START_CASH - 3 * 300);
        EXPECT_TRUE(candy->window()->isOpen()) << "the window stays open for the next purchase";

        // Closing the window leaves the shop for the map.
        ASSERT_TRUE(h.tapNamed(zandrel::StoreWindow::NAME_CLOSE));
        h.frames(40);
        ASSERT_TRUE(h.waitForSwitch());
        EXPECT_TRUE(std::dynamic_pointer_cast<zandrel::MapScreen>(h.currentScreen()));

        // The music store is loaded directly, without a walk over the map, and the guest is not
        // set up again: the 4100 in cash and the three units carry over.
        auto music = std::make_shared<MusicStoreScreen>();
        zandrel::TransitionScreen::instance().loadNextScreen(music);
        ASSERT_TRUE(h.waitForSwitch());
        closeTutorial(h);
        h.screenshot("music-room");
        buyDrumKit(h, DRUM_KIT, true);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(p.isInstrumentObtained(DRUM_KIT));
        EXPECT_EQ(p.cash(), START_CASH - 3 * 300 - 200);
        EXPECT_EQ(p.getItemCountById(GUMBALL), 3);
        // The kit's tile is the second in the window, index 1. Its tag still names the kit
        // although it can no longer be tapped.
        auto tile = music->window()->tiles().at(1);
        EXPECT_FALSE(tile->isActive()) << "a bought model stays as a purchased tile";
        EXPECT_EQ(tile->tag, DRUM_KIT);

        ASSERT_TRUE(h.tapNamed(zandrel::StoreWindow::NAME_CLOSE));
        settle(h);
        // Closing a window here leads back to the room, while in the candy store it leaves for the
        // map. That is why this store has to be left through its exit.
        EXPECT_TRUE(music->roomEnabled()) << "the window's close returns to the room";
        ASSERT_TRUE(h.tapNamed("MusicStoreSoundSample"));
        settle(h);
        h.screenshot("music-sheet");
        // 76 tiles: loops already owned get none, whereas a bought drum kit keeps an inactive one.
        EXPECT_EQ(music->window()->shownTiles(), 94 - 18) << "the loops not owned";
        ASSERT_TRUE(h.tapNamed(zandrel::StoreWindow::NAME_CLOSE));
        settle(h);
        ASSERT_TRUE(h.tapNamed(MusicStoreScreen::NAME_EXIT));
        h.frames(40);
        ASSERT_TRUE(h.waitForSwitch());
        EXPECT_TRUE(std::dynamic_pointer_cast<zandrel::MapScreen>(h.currentScreen())) << "the exit leads to the map";

        // What the stores saved is what the guest's store holds.
        auto stored = rt::KeyValueStore::instance().get(PlayerData::GUEST, "infoString");
        ASSERT_TRUE(stored);
        // Decoded from the stored bytes and not taken from PlayerData in memory, so a purchase
        // that was never saved would show up here.
        const auto record = zandrel::ProfileRecord::fromLocalForm(*stored, p.catalogue());
        EXPECT_EQ(record.cash, START_CASH - 3 * 300 - 200);
        // Three units of one item make a single entry with a count of 3, not three entries.
        EXPECT_EQ(record.itemList.size(), 1u);
        EXPECT_EQ(record.itemList.at(0).id, GUMBALL);
        EXPECT_EQ(record.itemList.at(0).n, 3);
        EXPECT_TRUE(std::find(record.instrumentList.begin(), record.instrumentList.end(), DRUM_KIT) !=
                    record.instrumentList.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Stores,
                         ::testing::Values(Visit{960, 640, ""}, Visit{1280, 720, ""}, Visit{960, 640, "Khmer"},
                                           Visit{960, 640, "Korean"}),
                         [](const auto& row) {
                             // The size 960x640 occurs more than once, so the language is added to
                             // keep the names unique, as in "960x640_Khmer".
                             return std::to_string(row.param.width) + "x" + std::to_string(row.param.height) +
                                    (row.param.language[0] ? std::string("_") + row.param.language : "");
                         });

}  // namespace

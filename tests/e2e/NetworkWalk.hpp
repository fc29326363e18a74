#pragma once

// The song network walked by players against the loopback game server,
// shared by the end-to-end tests: a song published from the studio's list,
// the browser waited for, a published song played with every note, and the
// result panel's rating, submission and leaderboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Harness.hpp"
#include "MapWalk.hpp"
#include "Roads.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/InstrumentSelection.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/network/NetworkResolution.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"

namespace zandrel::e2e {

// Frames on the game's clock, with a moment of real time for the server's thread.
inline bool waitForServer(Harness& h, const std::function<bool()>& done, int frames = 5000) {
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        h.step();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
}

// The map's row of the network place.
inline size_t networkPlace() {
    size_t place = 0;
    while (MapScreen::PLACES[place].target != MapScreen::Target::Network) ++place;
    return place;
}

// Lets the pop-up grow, answers it and lets it go.
inline void answerPopUp(Harness& h, const PopUpButtonPtr& button) {
    h.frames(40);
    ASSERT_TRUE(button && button->stage()) << "the answer is not on the screen";
    h.tap(middleOf(*button));
    h.frames(40);
}

// The pop-up's text once the waiting message `id` has given way to another.
inline std::string afterWaiting(Harness& h, const char* id) {
    const PopUpHandler& p = PopUpHandler::instance();
    const std::string waiting = Localization::getTranslation(id);
    EXPECT_TRUE(waitForServer(h, [&] { return p.isOpen() && p.displayText()->text() != waiting; }));
    return p.isOpen() ? p.displayText()->text() : "<no pop-up>";
}

// In the studio's list: the own song's row chosen (on its left end, clear of
// the toasts), Upload, Yes, the answer read and let go.
inline void publishFromList(Harness& h, int id) {
    auto row = h.app().stage().descendantByName(SongSelectionScreen::rowName(id));
    ASSERT_TRUE(row) << "no row of song " << id;
    const rt::Rect b = row->getBounds(nullptr);
    h.tap({b.x + b.width * 0.2, b.y + b.height / 2});
    h.frames(2);
    ASSERT_TRUE(h.tapNamed(SongSelectionScreen::ART.upload));
    answerPopUp(h, PopUpHandler::instance().yesButton());
    EXPECT_EQ(afterWaiting(h, SongSelectionScreen::TEXT.publishing),
              Localization::getTranslation(SongSelectionScreen::TEXT.pubSuccess));
    answerPopUp(h, PopUpHandler::instance().okButton());
}

// The browser once its first page is in and it takes input.
inline std::shared_ptr<NetworkSelectionScreen> readyBrowser(Harness& h) {
    std::shared_ptr<NetworkSelectionScreen> browser;
    EXPECT_TRUE(waitForServer(h, [&] {
        browser = std::dynamic_pointer_cast<NetworkSelectionScreen>(h.currentScreen());
        return browser && browser->inputEnabled();
    }));
    h.frames(40);
    return browser;
}

// A downloaded own song on the network stage: the picker's instrument `type`,
// Play, and the chart on the keys, every note tapped.
inline void playPublished(Harness& h, GameScreen& game, int type, const std::vector<NoteChartEntry>& chart,
                          const std::string& prefix) {
    h.frames(40);
    h.screenshot(prefix + "picker");
    ASSERT_TRUE(h.tapNamed(std::string(InstrumentSelection::NAME_PICTURE) + std::to_string(type)));
    ASSERT_TRUE(h.tapNamed(InstrumentSelection::nameOf(InstrumentSelection::PLAY)));
    h.frames(40);
    ASSERT_EQ(game.state(), GameScreen::State::Running);
    ASSERT_FALSE(chart.empty());
    playOnTheKeys(h, game, chart);
}

// On the network result panel: `stars` chosen, the score submitted, the
// leaderboard opened with `player` first at `score`, closed, Exit (the rating
// goes out now) back to a new browser.
inline void rateSubmitAndLead(Harness& h, NetworkResolution& panel, int stars, const std::string& player,
                              int64_t score, const std::string& prefix) {
    ASSERT_TRUE(h.tapNamed("star" + std::to_string(stars)));
    h.frames(10);
    ASSERT_TRUE(h.tapNamed("networkSubmit"));
    EXPECT_EQ(afterWaiting(h, NetworkResolution::TEXT.submitting),
              Localization::getTranslation(NetworkResolution::TEXT.subsuccess));
    h.frames(40);  // the notice grown
    h.screenshot(prefix + "submitted");
    answerPopUp(h, PopUpHandler::instance().okButton());
    ASSERT_TRUE(h.tapNamed("networkLeaderboard"));
    const std::string retrieved = Localization::getTranslation(Leaderboards::TEXT.retsuccess);
    ASSERT_TRUE(waitForServer(h, [&] { return panel.leaderboards().statusLine()->text() == retrieved; }));
    h.frames(40);
    const auto rows = panel.leaderboards().shownRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0]->username->text(), "1) " + player);
    EXPECT_EQ(rows[0]->score->text(), std::to_string(score));
    // The pop-up keeps an even margin above and below, also where the screen is barely taller than it.
    {
        const GlobalUtil& g = GlobalUtil::instance();
        const rt::Rect b = panel.leaderboards().main()->getBounds(nullptr);
        const double above = b.y, below = g.fullScreenHeight - (b.y + b.height);
        EXPECT_GE(std::min(above, below), 20 * g.scaleFactor) << above << " above, " << below << " below";
        EXPECT_NEAR(above, below, 2);
    }
    h.screenshot(prefix + "leaderboard");
    ASSERT_TRUE(h.tapNamed(Leaderboards::NAME_CLOSE));
    h.frames(40);
    ASSERT_TRUE(h.tapNamed("networkExit"));
    ASSERT_TRUE(h.waitForSwitch());
    ASSERT_TRUE(std::dynamic_pointer_cast<NetworkSelectionScreen>(h.currentScreen()));
}

}  // namespace zandrel::e2e

// The map menu on a shown map, against the loopback game server (which can
// also answer with scripted texts).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ReportServerEnvironment.hpp"
#include "MapFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/Notification.hpp"
#include "screens/SharedText.hpp"
#include "screens/map/MapMenuPopUp.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/TextButton.hpp"
#include "screens/start/StartScreen.hpp"
#include "server/ServerReply.hpp"

using zandrel::Localization;
using zandrel::MapMenuPopUp;
using zandrel::MapScreen;
using zandrel::Notification;
using zandrel::PlayerData;
using zandrel::PopUpHandler;
using zandrel::ServerInterface;
using zandrel::testing::ReportServer;

namespace {

// Null until the environment registered below has set it. The tests use it without a check, so
// they depend on that environment having started.
ReportServer* server = nullptr;

// The initialiser runs before main, which registers the environment ahead of the first test.
// GoogleTest takes ownership of the object, so nothing here deletes it. The variable exists only
// to make the call happen. The first account has the name and password that logIn() sends.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(
    new ReportServerEnvironment({{"kim", "pw-kim", "Kim", "Lee"}, {"lou", "pw-lou", "Lou", "Ng"}}, server));

// Drives the menu as a player would. A test builds the map first, since openMenu() reads it, then
// opens the menu. confirm() starts an upload or download, waitForAnswer() returns the text that
// follows, and answer() closes that pop-up. A test that needs the upload and download buttons logs
// in before it builds the map.
class MapMenuTest : public MapFixture {
protected:
    void openMenu() {
        pressAt(*map->menuButton());
        // The extra tenth of a second takes the run past the end of the opening, so that tests
        // press buttons on a fully open menu.
        run(MapMenuPopUp::OPEN_SECONDS + 0.1);
    }
    // Answers the open pop-up and lets it go.
    void answer(const zandrel::PopUpButtonPtr& button) {
        // The pop-up is given time to grow to full size before the press and to shrink after it.
        // What the button sets off can then be checked as soon as this returns.
        run(PopUpHandler::GROW_SECONDS + 0.05);
        pressAt(*button);
        run(PopUpHandler::SHRINK_SECONDS + 0.05);
    }
    // Presses a menu button and says Yes to its question.
    void confirm(const std::shared_ptr<zandrel::TextButton>& button) {
        pressAt(*button);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(popUpOpen());
        answer(PopUpHandler::instance().yesButton());
    }
    // Waits for what follows the waiting message of an upload or a download.
    std::string waitForAnswer() {
        // Both waiting texts are ruled out, so one helper serves uploads and downloads alike.
        const std::string up = text(MapMenuPopUp::TEXT.upprogress), down = text(MapMenuPopUp::TEXT.downprogress);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void. After a timeout the text returned is whatever is on show, or empty with no pop-up
        // open.
        EXPECT_TRUE(waitFor([&] { return popUpOpen() && popUpText() != up && popUpText() != down; }));
        return popUpText();
    }
    // Looks only at the two buttons that also work for guests, so the answer does not depend on
    // being logged in.
    bool menuOn() const {
        return map->menu()->switchButton()->isActive() && map->menu()->closeButton()->isActive();
    }
    std::string text(const char* id) const { return Localization::getTranslation(id); }
};

// There is no logIn() here, and the fixture starts every test logged out.
TEST_F(MapMenuTest, GuestsAndOfflinePlayersCannotUploadOrDownload) {
    buildMap();
    openMenu();
    const auto& menu = *map->menu();
    EXPECT_FALSE(menu.uploadButton()->isActive());
    EXPECT_FALSE(menu.downloadButton()->isActive());
    EXPECT_TRUE(menu.switchButton()->isActive());
    EXPECT_TRUE(menu.closeButton()->isActive());
    // A press on the inactive button must have no effect at all, not even a question.
    pressAt(*menu.uploadButton());
    EXPECT_FALSE(popUpOpen());
}

TEST_F(MapMenuTest, ClosingGivesTheMapItsInputBackOnce) {
    logIn();
    buildMap();
    openMenu();
    EXPECT_FALSE(map->inputEnabled());
    EXPECT_TRUE(map->menu()->uploadButton()->isActive());
    EXPECT_TRUE(map->menu()->downloadButton()->isActive());
    pressAt(*map->menu()->closeButton());
    // The buttons go off with the press itself, while the map gets its input back only after the
    // closing has run.
    EXPECT_FALSE(map->menu()->switchButton()->isActive());
    run(MapMenuPopUp::OPEN_SECONDS + 0.1);
    EXPECT_TRUE(map->inputEnabled());
    EXPECT_FALSE(map->menu()->panel()->parent());
    // Again, to see that the menu opens a second time and closes as well.
    openMenu();
    EXPECT_FALSE(map->inputEnabled());
    pressAt(*map->menu()->closeButton());
    run(MapMenuPopUp::OPEN_SECONDS + 0.1);
    EXPECT_TRUE(map->inputEnabled());
}

// The menu lies where the toast rests: a toast on show goes down while the
// menu is open, one that comes meanwhile waits, and both follow its close.
TEST_F(MapMenuTest, ToastsWaitWhileTheMenuIsOpen) {
    buildMap();
    // A notice text can exist without being shown, so it counts as on stage only when it also has
    // a parent. The first check covers the case where there is none yet.
    auto onStage = [] { return Notification::noticeText() && Notification::noticeText()->parent(); };
    Notification::addNotification("shown first");
    ASSERT_TRUE(onStage());
    openMenu();
    EXPECT_FALSE(onStage()) << "taken down under the menu";
    Notification::addNotification("waits");
    // Three seconds give the second toast ample time to appear if the open menu did not hold it
    // back.
    run(3);
    EXPECT_FALSE(onStage()) << "nothing shows over the open menu";
    pressAt(*map->menu()->closeButton());
    run(MapMenuPopUp::OPEN_SECONDS + 0.2);
    ASSERT_TRUE(onStage());
    // The interrupted toast comes back first. The one left in the queue is the second.
    EXPECT_EQ(Notification::noticeText()->text(), "shown first");
    EXPECT_EQ(Notification::queueLength(), 1u);
}

TEST_F(MapMenuTest, AnAcceptedUploadSendsTheProfileAsItIsAndChangesNothingHere) {
    logIn();
    PlayerData::instance().setCash(1234);
    buildMap();
    openMenu();
    // Taken before the upload, to serve for two checks: the server must receive exactly this text,
    // and the local profile must still export to it afterwards.
    const std::string before = PlayerData::instance().exportToString(false);
    // With its answer held back, the server cannot replace the waiting message before the next
    // lines have looked at it.
    server->hold();
    confirm(map->menu()->uploadButton());
    EXPECT_EQ(popUpText(), text(MapMenuPopUp::TEXT.upprogress));
    EXPECT_FALSE(menuOn());
    server->release();
    EXPECT_EQ(waitForAnswer(), text(MapMenuPopUp::TEXT.upsuccess));
    const auto seen = server->seen();
    // back() on an empty list is undefined, so the test stops here if no request arrived.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().method, "upload_ingame_data");
    // A missing data_str yields an empty text, which shows up as a failed comparison and not as an
    // exception.
    EXPECT_EQ(seen.back().data.value("data_str", ""), before);
    EXPECT_EQ(PlayerData::instance().exportToString(false), before);
    // The result alone does not bring the menu back; the player has to press OK first.
    EXPECT_FALSE(menuOn());
    answer(PopUpHandler::instance().okButton());
    EXPECT_TRUE(menuOn());
}

// A scripted server reply and the id of the text the player should then see. The message is null
// in the table of faulty copies, whose test expects one and the same text for every row.
struct ScriptedCase {
    const char* name;
    ReportServer::Canned reply;
    const char* message;
};

// All rows share one open menu, so each round also relies on the one before having switched the
// buttons on again. The replies cover a refusal, JSON with its closing brace missing, an HTTP
// error status and a body of five megabytes.
TEST_F(MapMenuTest, FailedUploadsSayWhyAndTheMenuComesBack) {
    const std::vector<ScriptedCase> cases = {
        {"refused", {200, R"({"success":0,"msg":"Full."})"}, MapMenuPopUp::TEXT.upfailed},
        {"unreadable", {200, R"({"success":1)"}, zandrel::SharedText::ERROR_OCCURRED},
        {"server error", {500, ""}, zandrel::SharedText::SERVER_TROUBLE},
        {"too large", {200, std::string(5 * 1024 * 1024, ' ')}, zandrel::SharedText::ERROR_OCCURRED},
    };
    logIn();
    buildMap();
    openMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted after the login and before the Yes that sends the request, so that it is the
        // upload which receives this reply.
        server->answerNext(c.reply);
        confirm(map->menu()->uploadButton());
        EXPECT_EQ(waitForAnswer(), text(c.message));
        answer(PopUpHandler::instance().okButton());
        EXPECT_TRUE(menuOn());
    }
}

TEST_F(MapMenuTest, NoToAQuestionChangesNothing) {
    logIn();
    buildMap();
    openMenu();
    // Counted after the login, so that only requests made from here on would change the number.
    const size_t seenBefore = server->seen().size();
    pressAt(*map->menu()->uploadButton());
    ASSERT_TRUE(popUpOpen());
    EXPECT_FALSE(menuOn());
    answer(PopUpHandler::instance().noButton());
    EXPECT_TRUE(menuOn());
    // A request sent by mistake gets 30 frames to reach the server before the count is compared.
    frames(30);
    EXPECT_EQ(server->seen().size(), seenBefore);
}

// The server's copy holds a cash of 777 and the local profile is then set to 5, so the cash tells
// which of the two is in use. The same download is answered three times: with No, with Yes while
// the store refuses writes, and with a plain Yes.
TEST_F(MapMenuTest, ADownloadReplacesTheProgressOnlyOnYes) {
    logIn();
    PlayerData::instance().setCash(777);
    buildMap();
    openMenu();
    confirm(map->menu()->uploadButton());
    waitForAnswer();
    answer(PopUpHandler::instance().okButton());
    PlayerData::instance().setCash(5);
    const std::string changed = PlayerData::instance().exportToString(false);

    // No: the profile stays as it is.
    confirm(map->menu()->downloadButton());
    const std::string question = waitForAnswer();
    // rfind with position 0 finds the text only at the very start, so this checks a prefix. The
    // upload time after the bracket is left out, as it differs from run to run.
    EXPECT_EQ(question.rfind(text(MapMenuPopUp::TEXT.retsuccess) + " kim (", 0), 0u) << question;
    answer(PopUpHandler::instance().noButton());
    EXPECT_EQ(PlayerData::instance().exportToString(false), changed);
    EXPECT_TRUE(menuOn());

    // Yes with a store that takes no write: said as unsaved, the profile stays.
    confirm(map->menu()->downloadButton());
    waitForAnswer();
    // Writes are refused only while Yes is being handled. The store is shared, so it has to accept
    // them again before the last download, which must be saved.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    answer(PopUpHandler::instance().yesButton());
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    // The question has closed by now, so an open pop-up here is a new one with the failure
    // message.
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    EXPECT_EQ(PopUpHandler::instance().displayText()->text(), text(zandrel::SharedText::UNSAVED));
    EXPECT_EQ(PlayerData::instance().exportToString(false), changed);
    answer(PopUpHandler::instance().okButton());
    EXPECT_TRUE(menuOn());

    // Yes: the uploaded copy comes back and a new map is built, without the day banner.
    confirm(map->menu()->downloadButton());
    waitForAnswer();
    answer(PopUpHandler::instance().yesButton());
    EXPECT_EQ(PlayerData::instance().cash(), 777);
    // The cast gives null if there is no current screen or if it is not a map, and the next line
    // then ends the test.
    auto next = std::dynamic_pointer_cast<MapScreen>(zandrel::TransitionScreen::instance().currentScreen());
    ASSERT_TRUE(next);
    // The new map is built over several frames, so the test waits until its root hangs in the
    // display tree.
    ASSERT_TRUE(waitFor([&] { return next->root() && next->root()->parent(); }));
    // Without this, TearDown would call remove() on the old map a second time.
    map.reset();  // removed by the switch
    EXPECT_FALSE(next->showsDay());
}

// Both replies are well formed, so the overwrite is offered as usual. The copy itself is turned
// down only after Yes, and the profile must then be just as it was.
TEST_F(MapMenuTest, ACopyThatFailsTheProfileChecksChangesNothingAndSaysSo) {
    const std::vector<ScriptedCase> cases = {
        {"not Base64 of JSON",
         {200, R"({"success":1,"data":{"local_data_str":"bm90IGpzb24=","username":"kim","modify_date":"2026-01-02 03:04:05"}})"},
         nullptr},
        {"a record that holds only a cash",
         {200, R"({"success":1,"data":{"local_data_str":"eyJjYXNoIjotMX0=","username":"kim","modify_date":"2026-01-02 03:04:05"}})"},
         nullptr},
    };
    logIn();
    PlayerData::instance().setCash(4321);
    buildMap();
    openMenu();
    const std::string before = PlayerData::instance().exportToString(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->answerNext(c.reply);
        confirm(map->menu()->downloadButton());
        waitForAnswer();
        answer(PopUpHandler::instance().yesButton());
        EXPECT_EQ(popUpText(), text(zandrel::SharedText::ERROR_OCCURRED));
        EXPECT_EQ(PlayerData::instance().exportToString(false), before);
        answer(PopUpHandler::instance().okButton());
        EXPECT_TRUE(menuOn());
        // No current screen means that no switch to a new map was begun.
        EXPECT_EQ(zandrel::TransitionScreen::instance().currentScreen(), nullptr);
    }
}

TEST_F(MapMenuTest, ARefusedOrBrokenDownloadOffersNothing) {
    const std::vector<ScriptedCase> cases = {
        {"nothing uploaded", {200, R"({"success":0,"msg":"<img src=x>"})"}, MapMenuPopUp::TEXT.notret},
        {"a date without the pattern",
         {200, R"({"success":1,"data":{"local_data_str":"","username":"kim","modify_date":"soon"}})"},
         zandrel::SharedText::ERROR_OCCURRED},
        {"server error", {503, ""}, zandrel::SharedText::SERVER_TROUBLE},
    };
    logIn();
    buildMap();
    openMenu();
    const std::string before = PlayerData::instance().exportToString(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->answerNext(c.reply);
        confirm(map->menu()->downloadButton());
        EXPECT_EQ(waitForAnswer(), text(c.message));
        // A yes button without a parent is not on display, so the player has only OK to press and
        // cannot overwrite anything.
        EXPECT_EQ(PopUpHandler::instance().yesButton()->parent(), nullptr);
        answer(PopUpHandler::instance().okButton());
        EXPECT_TRUE(menuOn());
        EXPECT_EQ(PlayerData::instance().exportToString(false), before);
    }
}

// The logged-in round has to come first: its switch ends the session, which leaves the second
// round offline without further steps.
TEST_F(MapMenuTest, SwitchingUserEndsTheSessionBeforeTheTitleShows) {
    struct Case {
        const char* name;
        bool loggedIn;
    };
    for (const Case c : {Case{"logged in", true}, Case{"offline", false}}) {
        SCOPED_TRACE(c.name);
        if (c.loggedIn) logIn();
        // Taken after the login, so that the login request is not counted as the summary.
        const size_t seenBefore = server->seen().size();
        buildMap();
        openMenu();
        pressAt(*map->menu()->switchButton());
        EXPECT_FALSE(ServerInterface::instance().loggedIn());
        EXPECT_TRUE(ServerInterface::instance().key().empty());
        EXPECT_TRUE(std::dynamic_pointer_cast<zandrel::StartScreen>(zandrel::TransitionScreen::instance().currentScreen()));
        // The summary goes only for a logged-in player, and is not waited for.
        ASSERT_TRUE(waitFor([&] { return zandrel::TransitionScreen::instance().state() ==
                                         zandrel::TransitionScreen::State::Idle; }));
        // The result is ignored on purpose, as the count below decides. When logged in, the wait
        // ends with the first new request, or after five seconds. Offline nothing should come, so
        // it runs its full 300 milliseconds to give a stray request time to show up.
        waitFor([&] { return server->seen().size() > seenBefore; }, c.loggedIn ? 5000 : 300);
        const auto seen = server->seen();
        EXPECT_EQ(seen.size() - seenBefore, c.loggedIn ? 1u : 0u);
        // EXPECT does not stop the test, so without the size check a missing summary would have
        // the login request compared in its place.
        if (c.loggedIn && seen.size() > seenBefore) {
            EXPECT_EQ(seen.back().method, "save_representations");
        }
        map.reset();  // removed by the switch
        // The title screen is taken down and the transition set up again as in SetUp, so that the
        // next round starts from the same state as the first.
        zandrel::TransitionScreen::instance().currentScreen()->remove();
        zandrel::TransitionScreen::instance().reset();
        zandrel::TransitionScreen::instance().init(screen);
    }
}

}  // namespace

// The town map driven like a player: a guest pans, zooms, taps every place and
// opens the menu; a logged-in player uploads, downloads and switches user
// against the loopback game server. Screenshots of each state.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <typeinfo>

#include "GameServer.hpp"
#include "Harness.hpp"
#include "Roads.hpp"
#include "TestCertificates.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/Tutorial.hpp"
#include "screens/Notification.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapMenuPopUp.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextButton.hpp"
#include "screens/start/StartScreen.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerReply.hpp"

namespace zandrel::e2e {
namespace {

constexpr const char* SALT = "e2e-salt-7Qp";
constexpr const char* SEPARATOR = "e2e-sep-3Rk";
// A place whose screen is not built yet: it answers with its name.
constexpr size_t NETWORK = 6;  // asks a guest to log in

std::shared_ptr<MapScreen> mapOn(Harness& h) { return std::dynamic_pointer_cast<MapScreen>(h.currentScreen()); }

// Starts the map for the profile now loaded, as the title does after a start.
std::shared_ptr<MapScreen> arriveAtMap(Harness& h, bool day = true) {
    TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>(), day);
    EXPECT_TRUE(h.waitForSwitch());
    return mapOn(h);
}

bool popUpOpen() { return PopUpHandler::instance().isOpen(); }
std::string popUpText() { return PopUpHandler::instance().displayText()->text(); }

// Answers the pop-up with one of its buttons and lets it close.
void answer(Harness& h, const PopUpButtonPtr& button) {
    h.frames(40);
    h.tap(middleOf(*button));
    h.frames(30);
}

struct Size {
    int width, height;
};

class MapHubSizes : public ::testing::TestWithParam<Size> {};

TEST_P(MapHubSizes, AGuestPansZoomsAndVisitsEveryPlace) {
    Harness h({GetParam().width, GetParam().height, "", "map-guest"});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData::instance().initGuest();
    PlayerData::instance().resetData();
    auto map = arriveAtMap(h);
    ASSERT_TRUE(map);
    // The guest's first visit opens the tutorial over the map; the day banner waits for it.
    h.frames(60);
    h.screenshot("first-visit");
    // For as long as the banner would last it waits: nothing of it shows at the panel's edges.
    for (int i = 0; i < 240 && map->tutorial()->isOpen(); ++i) {
        h.step();
        ASSERT_FALSE(h.app().stage().descendantByName("bannerTour")) << "the day banner plays behind the tutorial";
    }
    h.screenshot("first-visit-banner-leave");
    ASSERT_TRUE(map->tutorial()->isOpen());
    ASSERT_TRUE(h.tapNamed("tutorialExit"));
    h.frames(60);
    ASSERT_FALSE(map->tutorial()->isOpen());
    ASSERT_TRUE(map->inputEnabled());
    h.screenshot("map");
    // The day is announced once the tutorial has closed.
    ASSERT_TRUE(h.runUntil([&] { return h.app().stage().descendantByName("bannerTour") != nullptr; }, 2000));
    h.frames(60);
    h.screenshot("banner-after-tutorial");
    ASSERT_TRUE(h.runUntil([&] { return h.app().stage().descendantByName("bannerTour") == nullptr; }, 5000));

    const auto& m = map->mapContainer();
    // A drag moves the map under the finger and coasts on; the view stays inside the map.
    const double x0 = m->x;
    h.drag({400, 300}, {250, 250}, 20);
    h.frames(60);
    EXPECT_LT(m->x, x0);
    h.screenshot("panned");
    h.app().input().zoom(480, 320, 0.5);
    h.frames(1);
    const rt::Rect seen = m->getBounds(nullptr);
    EXPECT_LE(seen.x, 0);
    EXPECT_LE(seen.y, 0);
    EXPECT_GE(seen.x + seen.width, GlobalUtil::instance().fullScreenWidth);
    EXPECT_GE(seen.y + seen.height, GlobalUtil::instance().fullScreenHeight);
    h.screenshot("zoomed-out");
    for (int i = 0; i < 6; ++i) h.app().input().zoom(480, 320, 1.5);
    EXPECT_DOUBLE_EQ(m->scaleX, 1);

    // Every open place opens its screen; the network asks a guest to log in; locked ones stay silent.
    for (size_t i = 0; i < MapScreen::PLACES.size(); ++i) {
        const auto& place = MapScreen::PLACES[i];
        SCOPED_TRACE(place.art);
        h.dragIntoView(*map->places()[i]);
        h.tap(middleOf(*map->places()[i]));
        h.frames(40);
        if (place.fame > 0) {
            EXPECT_FALSE(popUpOpen());
            continue;
        }
        // A guest is asked to log in before the network; every other built screen opens.
        if (place.target != MapScreen::Target::Network) {
            // A built screen opens; a new map then takes the tour on.
            ASSERT_TRUE(h.waitForSwitch());
            const IScreenPtr opened = h.currentScreen();
            EXPECT_NE(dynamic_cast<MapScreen*>(opened.get()), map.get());
            EXPECT_EQ(typeid(*opened), typeid(*MapScreen::screenFor(place.target)));
            map = arriveAtMap(h, false);
            ASSERT_TRUE(map);
            h.frames(40);
            continue;
        }
        ASSERT_TRUE(popUpOpen());
        EXPECT_EQ(popUpText(), Localization::getTranslation(MapScreen::TEXT.mustlog));
        h.screenshot("network-notice");
        answer(h, PopUpHandler::instance().okButton());
        EXPECT_TRUE(map->inputEnabled());
    }
    h.dragIntoView(*map->places()[0]);
    h.screenshot("locked-coliseum");

    // The menu: a guest may only switch user.
    ASSERT_TRUE(h.tapNamed("menuButton"));
    h.frames(40);
    h.screenshot("menu-guest");
    EXPECT_FALSE(map->menu()->uploadButton()->isActive());
    EXPECT_FALSE(map->menu()->downloadButton()->isActive());
    ASSERT_TRUE(h.tapNamed("close"));
    h.frames(40);
    EXPECT_TRUE(map->inputEnabled());
    ASSERT_TRUE(h.tapNamed("menuButton"));
    h.frames(40);
    ASSERT_TRUE(h.tapNamed("switchUser"));
    ASSERT_TRUE(h.waitForSwitch());
    EXPECT_TRUE(std::dynamic_pointer_cast<StartScreen>(h.currentScreen()));
}

std::string sizeName(const ::testing::TestParamInfo<Size>& param) {
    return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
}

// The design size, 4:3 and 16:9.
INSTANTIATE_TEST_SUITE_P(Sizes, MapHubSizes, ::testing::Values(Size{960, 640}, Size{1024, 768}, Size{1280, 720}),
                         sizeName);

// The loopback game server with one account, and the game pointed at it through its settings.
class MapHubOnline : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("zandrel-map-e2e-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const auto files = testserver::TestCertificates::writeLoopback(dir.string(), "Zandrel map e2e CA");
        const std::string& caFile = files.caFile;
        server = std::make_unique<testserver::GameServer>(
            testserver::GameServerOptions{SALT, SEPARATOR, {{"mira", "pw-mira-1", "Mira", "Sol"}}, 10, {}});
        const int port = server->start(files.certFile, files.keyFile);
        ASSERT_GT(port, 0) << server->error();
        ::setenv("ZANDREL_SERVER_URL", ("https://127.0.0.1:" + std::to_string(port)).c_str(), 1);
        ::setenv("ZANDREL_CA_FILE", caFile.c_str(), 1);
        ::setenv("ZANDREL_SIGN_SALT", SALT, 1);
        ::setenv("ZANDREL_SIGN_SEPARATOR", SEPARATOR, 1);
    }
    void TearDown() override {
        if (server) server->stop();
        std::filesystem::remove_all(dir);
    }

    // Frames on the game's clock, with real time for the server to answer.
    static bool waitFor(Harness& h, const std::function<bool()>& done) {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            h.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Logs in as the title would and loads the account's profile.
    static void logIn(Harness& h) {
        bool answered = false;
        LoginReply reply;
        ServerInterface::instance().login("mira", "pw-mira-1",
                                          [&](unsigned status, const std::optional<std::string>& text) {
                                              answered = true;
                                              reply = ServerReply::readLogin(status, text);
                                          });
        ASSERT_TRUE(waitFor(h, [&] { return answered; }));
        ASSERT_EQ(reply.outcome, ReplyOutcome::ACCEPTED);
        ServerInterface::instance().setLoggedIn(true);
        ServerInterface::instance().setKey(reply.sessionCode);
        PlayerData::instance().init(reply.username);
        PlayerData::instance().isTutorialFirstTime(MapScreen::TUTORIAL.key);
    }
    static std::string answerAfterWaiting(Harness& h) {
        const std::string up = Localization::getTranslation(MapMenuPopUp::TEXT.upprogress),
                          down = Localization::getTranslation(MapMenuPopUp::TEXT.downprogress);
        EXPECT_TRUE(waitFor(h, [&] { return popUpOpen() && popUpText() != up && popUpText() != down; }));
        return popUpText();
    }

    std::filesystem::path dir;
    std::unique_ptr<testserver::GameServer> server;
};

TEST_P(MapHubOnline, APlayerUploadsDownloadsAndSwitchesUser) {
    Harness h({GetParam().width, GetParam().height, "", "map-online"});
    ASSERT_TRUE(h.waitForSwitch());
    logIn(h);
    PlayerData::instance().setCash(2500);
    auto map = arriveAtMap(h);
    ASSERT_TRUE(map);
    h.frames(100);  // the banner slides in
    h.screenshot("logged-in-banner");
    EXPECT_TRUE(map->assignmentBoard());
    h.frames(200);

    ASSERT_TRUE(h.tapNamed("menuButton"));
    h.frames(40);
    h.screenshot("menu-logged-in");
    ASSERT_TRUE(map->menu()->uploadButton()->isActive());

    ASSERT_TRUE(h.tapNamed("upload"));
    h.frames(40);
    h.screenshot("upload-question");
    answer(h, PopUpHandler::instance().yesButton());
    EXPECT_EQ(answerAfterWaiting(h), Localization::getTranslation(MapMenuPopUp::TEXT.upsuccess));
    h.screenshot("upload-done");
    answer(h, PopUpHandler::instance().okButton());

    PlayerData::instance().setCash(10);
    ASSERT_TRUE(h.tapNamed("download"));
    answer(h, PopUpHandler::instance().yesButton());
    const std::string question = answerAfterWaiting(h);
    EXPECT_NE(question.find(" mira ("), std::string::npos) << question;
    h.frames(40);
    h.screenshot("download-question");
    answer(h, PopUpHandler::instance().yesButton());
    ASSERT_TRUE(h.waitForSwitch());
    map = mapOn(h);
    ASSERT_TRUE(map);
    EXPECT_FALSE(map->showsDay());
    EXPECT_EQ(PlayerData::instance().cash(), 2500);
    h.screenshot("after-download");

    ASSERT_TRUE(h.tapNamed("menuButton"));
    h.frames(40);
    ASSERT_TRUE(h.tapNamed("switchUser"));
    EXPECT_FALSE(ServerInterface::instance().loggedIn());
    EXPECT_TRUE(ServerInterface::instance().key().empty());
    ASSERT_TRUE(h.waitForSwitch());
    EXPECT_TRUE(std::dynamic_pointer_cast<StartScreen>(h.currentScreen()));
    // The summary went out, signed with the session that has just ended.
    EXPECT_TRUE(waitFor(h, [&] { return !server->representation("mira").empty(); }));
    EXPECT_EQ(server->representation("mira").front(), 2500);
}

TEST_P(MapHubOnline, WithTheServerGoneTheMenuSaysSoAndNothingChanges) {
    Harness h({GetParam().width, GetParam().height, "", "map-offline"});
    ASSERT_TRUE(h.waitForSwitch());
    logIn(h);
    auto map = arriveAtMap(h, false);
    ASSERT_TRUE(map);
    server->stop();
    const std::string before = PlayerData::instance().exportToString(false);
    ASSERT_TRUE(h.tapNamed("menuButton"));
    h.frames(40);
    ASSERT_TRUE(h.tapNamed("download"));
    answer(h, PopUpHandler::instance().yesButton());
    EXPECT_EQ(answerAfterWaiting(h), Localization::getTranslation(zandrel::SharedText::NOT_CONNECTED));
    h.screenshot("no-connection");
    answer(h, PopUpHandler::instance().okButton());
    EXPECT_EQ(PlayerData::instance().exportToString(false), before);
    EXPECT_TRUE(map->menu()->switchButton()->isActive());
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapHubOnline, ::testing::Values(Size{960, 640}, Size{1024, 768}), sizeName);

class MapHubLanguages : public ::testing::TestWithParam<const char*> {};

TEST_P(MapHubLanguages, TheMapReadsInEveryScript) {
    Harness h({960, 640, GetParam(), std::string("map-") + GetParam()});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData::instance().init("tao");
    PlayerData::instance().isTutorialFirstTime(MapScreen::TUTORIAL.key);
    PlayerData::instance().setFame(2.5);
    auto map = arriveAtMap(h);
    ASSERT_TRUE(map);
    h.frames(100);
    h.screenshot("banner");
    // The toast of the fame achievement comes in below the status bar: neither shows through the other.
    ASSERT_TRUE(Notification::isProcessing());
    ASSERT_TRUE(h.runUntil([] { return !rt::Tween::isTweening(Notification::noticeBack().get()); }));
    const rt::Rect toast = Notification::noticeBack()->getBounds(nullptr);
    for (const char* piece : {MapScreen::ART.bar, "fameLabel", "fameStars", "menuButton"})
        EXPECT_TRUE(toast.intersected(h.app().stage().descendantByName(piece)->getBounds(nullptr)).isEmpty()) << piece;
    h.screenshot("toast");
    ASSERT_TRUE(h.tapNamed("menuButton"));
    h.frames(40);
    EXPECT_FALSE(map->inputEnabled());
    EXPECT_TRUE(h.app().stage().descendantByName("switchUser")) << "the menu opened under the toast";
    h.screenshot("menu-under-toast");
    ASSERT_TRUE(h.tapNamed("close"));
    h.frames(40);
    ASSERT_TRUE(map->inputEnabled());
    h.frames(160);
    h.screenshot("map");
    ASSERT_TRUE(h.runUntil([] { return !Notification::isProcessing(); }));
    ASSERT_TRUE(h.tapNamed("menuButton"));
    h.frames(40);
    h.screenshot("menu");
    ASSERT_TRUE(h.tapNamed("close"));
    h.frames(40);
    h.dragIntoView(*map->places()[NETWORK]);
    h.tap(middleOf(*map->places()[NETWORK]));
    h.frames(40);
    ASSERT_TRUE(popUpOpen());
    h.screenshot("network-notice");
}

INSTANTIATE_TEST_SUITE_P(Scripts, MapHubLanguages, ::testing::Values("Thai", "Khmer"));

}  // namespace
}  // namespace zandrel::e2e

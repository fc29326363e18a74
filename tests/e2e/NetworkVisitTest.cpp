// The song network driven like two players against the loopback game server:
// one publishes two songs from the studio's list, the other finds them under
// the newest, plays one with every note tapped, rates it, submits the score
// and sees itself at the top of the leaderboard; the first then sees the
// rating. Screenshots of each state, at three sizes and in three scripts.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameServer.hpp"
#include "Harness.hpp"
#include "NetworkWalk.hpp"
#include "TestCertificates.hpp"
#include "ToastPlace.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/text/TextField.hpp"
#include "score/ScoreReference.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/InstrumentSelection.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/network/NetworkResolution.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "server/ServerInterface.hpp"
#include "server/ServerReply.hpp"
#include "songs/SongData.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel::e2e {
namespace {

// Runs one publish, play, rate and score round per parameter set over TLS against a server started
// by the test program itself. The suite setup makes certificates, accounts and the server once;
// each test body then builds its own harness with the same salt, separator and CA file and does
// everything through that client. Control alternates between game frames and short real sleeps,
// because replies do not arrive on the frame clock. The server is not reset between visits, so the
// checks lean on newest-first order and on user names that carry the visit's tag.
constexpr const char* SALT = "e2e-net-salt-4Lx";
constexpr const char* SEPARATOR = "e2e-net-sep-9Qe";

// The tag ties a visit together: it ends both user names, the harness name and the test's own
// name. It must also stand in the account list of SetUpTestSuite, or the logins of that visit are
// refused.
struct Visit {
    int width, height;
    const char* language;
    const char* tag;
};

// One server for the program: the game's client keeps the first address and
// CA file it is given. Each visit uses accounts of its own.
class NetworkVisit : public ::testing::TestWithParam<Visit> {
protected:
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        // The process id keeps two runs at the same time out of each other's certificate files.
        dir = fs::temp_directory_path() / ("zandrel-network-e2e-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const auto ca = testserver::TestCertificates::makeCa("Zandrel network e2e CA");
        const auto cert = testserver::TestCertificates::makeServer(ca, "127.0.0.1", {"IP:127.0.0.1"});
        caFile = (dir / "ca.pem").string();
        const std::string certFile = (dir / "server.pem").string(), keyFile = (dir / "server-key.pem").string();
        testserver::TestCertificates::writeFile(caFile, ca.certPem);
        testserver::TestCertificates::writeFile(certFile, cert.certPem);
        testserver::TestCertificates::writeFile(keyFile, cert.keyPem);
        std::vector<testserver::Account> accounts;
        // Six tags with two players each make twelve accounts, such as "ada-khmer" and
        // "ben-khmer", all with the password the test logs in with.
        for (const char* tag : {"960x640", "1280x720", "1024x768", "khmer", "thai", "korean"})
            for (const char* who : {"ada", "ben"}) accounts.push_back({std::string(who) + "-" + tag, "pw-1", who, tag});
        server = std::make_unique<testserver::GameServer>(
            testserver::GameServerOptions{SALT, SEPARATOR, accounts, 10, {}});
        port = server->start(certFile, keyFile);
    }
    static void TearDownTestSuite() {
        // The server goes before the directory that holds its certificate and key files.
        server.reset();
        std::filesystem::remove_all(dir);
    }
    void SetUp() override {
        // A server that did not start leaves no positive port; each visit then stops here with the
        // server's own error text instead of failing later at a login.
        ASSERT_GT(port, 0) << server->error();
            PopUpHandler::removeIfBuilt();
    }
    // Runs before the fixture's members are destroyed, so the pop-up handler is removed while the
    // harness still exists.
    void TearDown() override {
        PopUpHandler::removeIfBuilt();
        }

    // Frames on the game's clock, with real time for the server to answer.
    bool waitFor(const std::function<bool()>& done) { return waitForServer(*h, done); }
    // Logs in through the client directly, not through the login form. The reply arrives in a
    // callback, so frames are run until it has set the flag; only an accepted reply then hands its
    // session code to the client and its user name to the player data. A second call switches
    // players by replacing both.
    void logIn(const std::string& user, const std::string& password) {
        bool answered = false;
        LoginReply reply;
        ServerInterface::instance().login(user, password, [&](unsigned status, const std::optional<std::string>& text) {
            answered = true;
            reply = ServerReply::readLogin(status, text);
        });
        ASSERT_TRUE(waitFor([&] { return answered; }));
        ASSERT_EQ(reply.outcome, ReplyOutcome::ACCEPTED);
        ServerInterface::instance().setLoggedIn(true);
        ServerInterface::instance().setKey(reply.sessionCode);
        PlayerData::instance().init(reply.username);
        // The returned values are dropped: these two calls are made for their effect on the
        // tutorials' first-time state, before the map or the song list is opened.
        PlayerData::instance().isTutorialFirstTime(MapScreen::TUTORIAL.key);
        PlayerData::instance().isTutorialFirstTime(SongSelectionScreen::TUTORIAL.key);
    }
    std::string text(const char* id) const { return Localization::getTranslation(id); }
    std::string shot(const std::string& label) { return h->screenshot(label); }
    // Gives null when the screen on show is of another type, which is why callers assert the
    // result.
    template <typename T>
    std::shared_ptr<T> current() const {
        return std::dynamic_pointer_cast<T>(h->currentScreen());
    }

    // The map with the network place in the middle of the screen, tapped.
    void tapNetworkPlace() {
        TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>(), false);
        ASSERT_TRUE(h->waitForSwitch());
        auto map = current<MapScreen>();
        ASSERT_TRUE(map);
        h->frames(60);
        const size_t place = networkPlace();
        const auto& m = map->mapContainer();
        // The content's bounds are taken in the map's own coordinates, while the place below is
        // measured in stage coordinates.
        const rt::Rect content = m->getBounds(m.get());
        const rt::Rect b = map->places()[place]->getBounds(nullptr);
        const GlobalUtil& g = GlobalUtil::instance();
        // Shifts the map by the distance from the place's centre to the screen's centre. With a
        // screen 960 wide and the place centred at x 1500, the map moves by 480 - 1500 = -1020.
        m->x += g.fullScreenWidth / 2.0 - (b.x + b.width / 2);
        m->y += g.fullScreenHeight / 2.0 - (b.y + b.height / 2);
        MapScreen::validateMapDisplay(*m, content, g.fullScreenWidth, g.fullScreenHeight);
        h->frames(2);
        // Measured again instead of assuming the screen's centre, so that the tap lands on the
        // place wherever the map came to rest after validateMapDisplay.
        const rt::Rect at = map->places()[place]->getBounds(nullptr);
        h->tap({at.x + at.width / 2, at.y + at.height / 2});
        ASSERT_TRUE(h->waitForSwitch());
        ASSERT_TRUE(readyBrowser(*h));
    }

    static inline std::filesystem::path dir;
    static inline std::string caFile;
    static inline std::unique_ptr<testserver::GameServer> server;
    static inline int port = 0;
    // Built in the test body, because its options need the visit's parameters. The helpers above
    // dereference it, so none of them may be called earlier.
    std::unique_ptr<Harness> h;
};

// The first loop of the instrument that has beats, or null if there is none. Beats are required
// because a loop without them would give an empty chart, with no notes to tap. The result points
// into the sound list and is not a copy.
const SoundData* loopOf(int instrument) {
    for (const auto& s : SoundReference::instance().getSoundList())
        if (s.instrumentID == instrument && !s.beatList.empty()) return &s;
    return nullptr;
}

TEST_P(NetworkVisit, OnePublishesAnotherPlaysRatesAndScoresAndTheFirstSeesTheRating) {
    const Visit v = GetParam();
    h = std::make_unique<Harness>(Harness::Options{v.width, v.height, v.language, std::string("network-") + v.tag,
                                                   "https://127.0.0.1:" + std::to_string(port), caFile, SALT, SEPARATOR});
    ASSERT_TRUE(h->waitForSwitch());
    const std::string ada = std::string("ada-") + v.tag, ben = std::string("ben-") + v.tag;

    // Ada publishes two songs of her own from the studio's list.
    logIn(ada, "pw-1");
    const SoundData* drums = loopOf(4);
    const SoundData* bass = loopOf(1);
    ASSERT_TRUE(drums && bass);
    PlayerData& profile = PlayerData::instance();
    std::vector<int> own;
    // The order matters: the drum song is published first and the bass song second, so the bass
    // song is the newer one and heads the list later. The drum title holds bytes outside ASCII,
    // which takes them through upload and listing too.
    for (const auto& [title, loop] : {std::pair{"Ada's drum \xe1\x9e\x85\xe1\x9f\x86", drums}, std::pair{"Ada's bass", bass}}) {
        const int id = profile.availableSongIndex();
        // Each song is one loop played twice, back to back. A loop of length 8000 gives starts 0
        // and 8000 and a song length of 16000.
        ASSERT_TRUE(profile.saveSongData({{"name", title}, {"id", id}, {"published", false}, {"length", loop->length * 2},
                                      {"array", {{{"id", loop->id}, {"st", 0}}, {{"id", loop->id}, {"st", loop->length}}}}}));
        own.push_back(id);
    }
    BackgroundReference::currentArea = BackgroundReference::MIXER;  // as the map's studio place sets it
    TransitionScreen::instance().loadNextScreen(std::make_shared<SongSelectionScreen>());
    ASSERT_TRUE(h->waitForSwitch());
    h->frames(120);
    for (int id : own) {
        publishFromList(*h, id);
        EXPECT_TRUE(profile.isSongPublished(id));
    }
    shot("studio-published");

    // Ben finds them under the newest.
    logIn(ben, "pw-1");
    tapNetworkPlace();
    auto browser = current<NetworkSelectionScreen>();
    ASSERT_TRUE(browser);
    // At least two and not exactly two, since songs of earlier visits may be listed as well.
    ASSERT_GE(browser->rowsShown(), 2);
    EXPECT_EQ(browser->rows()[0]->titleField()->text(), "Ada's bass");
    EXPECT_EQ(browser->rows()[1]->titleField()->text(), "Ada's drum \xe1\x9e\x85\xe1\x9f\x86");
    // Both titles are the same in every visit; the author's name with its tag shows that this row
    // is from the current one.
    EXPECT_EQ(browser->rows()[1]->authorField()->text(), text(NetworkSelection::LOC_CREATED) + " " + ada);
    EXPECT_EQ(browser->rows()[1]->litStars(), 0);
    // The toast stands right of the rows, clear of them (their stars and
    // dates), of the filters and of the bar's buttons.
    std::vector<ClearPiece> pieces;
    for (int i = 0; i < browser->rowsShown(); ++i)
        pieces.emplace_back("row " + std::to_string(i), browser->rows()[static_cast<size_t>(i)].get());
    for (const auto& toggle : browser->toggles()) pieces.emplace_back(toggle->name, toggle.get());
    for (auto tag : {NetworkSelectionScreen::PERFORM, NetworkSelectionScreen::EXIT})
        pieces.emplace_back("button " + std::to_string(tag), browser->button(tag).get());
    expectToastClearOf(*h, pieces);
    shot("browser-newest");
    // Row names count from zero, so this is the second row, the drum song.
    ASSERT_TRUE(h->tapNamed("song1"));
    h->frames(10);
    EXPECT_TRUE(browser->button(NetworkSelectionScreen::PERFORM)->isActive());
    shot("browser-chosen");
    ASSERT_TRUE(h->tapNamed(NetworkSelectionScreen::ART.perform));
    // The download takes real time, so this waits with sleeps between frames; waitForSwitch then
    // lets the screen change finish before the stage is used.
    ASSERT_TRUE(waitFor([&] { return current<GameScreen>() != nullptr; }));  // downloaded
    ASSERT_TRUE(h->waitForSwitch());

    // The drum song on the network stage, every note tapped.
    auto game = current<GameScreen>();
    ASSERT_TRUE(game);
    // The expected chart is built from the local loop, not from the downloaded song, so the taps
    // fit only if both loops and their start times came through the server unchanged.
    const auto chart = SongData::getRhythmDataByInstrument(
        nlohmann::json::array({{{"id", drums->id}, {"st", 0}}, {{"id", drums->id}, {"st", drums->length}}}), 4);
    playPublished(*h, *game, 4, chart, "");
    // A failed ASSERT inside a helper returns from the helper alone, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    EXPECT_EQ(game->tracker().getScoreCount(ScoreReference::PERFECT), static_cast<int>(chart.size()));
    h->frames(220);  // the count-up and the badge
    // The cast gives null if the game ended on another kind of result panel.
    auto* panel = dynamic_cast<NetworkResolution*>(game->results());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->lastRank(), 0);
    shot("result");

    // Five stars, the score submitted, Ben at the top of the leaderboard.
    rateSubmitAndLead(*h, *panel, 5, ben, game->tracker().getFinalScore(), "");
    if (HasFatalFailure()) return;

    // Ada sees the rating.
    logIn(ada, "pw-1");
    TransitionScreen::instance().loadNextScreen(std::make_shared<NetworkSelectionScreen>());
    ASSERT_TRUE(h->waitForSwitch());
    browser = readyBrowser(*h);
    ASSERT_TRUE(browser);
    ASSERT_GE(browser->rowsShown(), 2);
    // Ben's is the only rating, so the drum song shows exactly his five stars, and the bass song,
    // which nobody rated, still shows none.
    EXPECT_EQ(browser->rows()[1]->litStars(), 5);
    EXPECT_EQ(browser->rows()[0]->litStars(), 0);
    shot("rated");
    // The band's songs.
    ASSERT_TRUE(h->tapNamed("tallimo"));
    // Both conditions are needed: the row count shows that the filtered list is in, and enabled
    // input that the browser has finished loading it.
    ASSERT_TRUE(waitFor([&] { return browser->inputEnabled() && browser->rowsShown() == 11; }));
    h->frames(40);
    shot("tallimo");
}

// Test names may hold only letters, digits and underscores and must be unique, so the tags have to
// keep to that.
std::string visitName(const ::testing::TestParamInfo<Visit>& param) { return param.param.tag; }

INSTANTIATE_TEST_SUITE_P(SizesAndScripts, NetworkVisit,
                         ::testing::Values(Visit{960, 640, "", "960x640"}, Visit{1280, 720, "", "1280x720"},
                                           Visit{1024, 768, "", "1024x768"}, Visit{960, 640, Localization::KH, "khmer"},
                                           Visit{960, 640, Localization::TH, "thai"},
                                           Visit{960, 640, Localization::KR, "korean"}),
                         visitName);

}  // namespace
}  // namespace zandrel::e2e

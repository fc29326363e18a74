// A new player's career, played through the screens against the loopback
// game server: registration and login, gigs, shopping, training, the
// headquarters, songs of the mixer and an album of them, the bank, a song
// published and played by a second player in the song network, and the
// progress kept on the server. After every step the profile must
// hold what the game's rules say follows from what the player did; the
// expected figures come from those rules and the catalogues, kept here apart
// from the game's own arithmetic. Screenshots of every screen visited go to
// the career folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include "GameServer.hpp"
#include "Harness.hpp"
#include "Roads.hpp"
#include "NetworkWalk.hpp"
#include "NewPlayer.hpp"
#include "TestCertificates.hpp"
#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "instruments/InstrumentReference.hpp"
#include "lprintf.hpp"
#include "items/ItemReference.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/text/TextField.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/bank/BankScreen.hpp"
#include "screens/bank/MoneyTransferPopUp.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameMenuPopUp.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/InstrumentSelection.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "screens/hq/HQScreen.hpp"
#include "screens/map/MapMenuPopUp.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/InputText.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/ToggleSwitchObject.hpp"
#include "screens/misc/TabHandler.hpp"
#include "screens/mixer/MixerScreen.hpp"
#include "screens/network/NetworkResolution.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "screens/production/AlbumCreation.hpp"
#include "screens/production/ProductionScreen.hpp"
#include "screens/production/layers/CoverLayer.hpp"
#include "screens/production/layers/SongsLayer.hpp"
#include "screens/production/tabs/TitleEntryTab.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "screens/start/LoginPopUp.hpp"
#include "screens/start/RegistrationPopUp.hpp"
#include "screens/start/StartScreen.hpp"
#include "screens/stores/CandyStoreScreen.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/stores/StoreSelection.hpp"
#include "screens/stores/StoreWindow.hpp"
#include "screens/training/MemberTrainingDisplay.hpp"
#include "screens/training/TrainingScreen.hpp"
#include "server/ServerInterface.hpp"
#include "songs/SongData.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel::e2e {
namespace {

constexpr const char* SALT = "career-salt-9Lm";
constexpr const char* SEPARATOR = "career-sep-4Tq";
constexpr const char* EQUIP = "optionvtStr171";

// The second player: the new player's form under another name and address.
constexpr const char* LISTENER_NAME = "Nim";
const auto LISTENER = [] {
    std::array<std::pair<RegistrationPopUp::Field, const char*>, std::size(NEW_PLAYER)> form{};
    std::copy(std::begin(NEW_PLAYER), std::end(NEW_PLAYER), form.begin());
    for (auto& [field, text] : form) {
        if (field == RegistrationPopUp::FIRST) text = LISTENER_NAME;
        if (field == RegistrationPopUp::EMAIL) text = "nim@example.org";
    }
    return form;
}();

// The map's places by their row in its place table.
constexpr size_t TRAINING = 2, CAFE = 15, BANK = 10, SWEET_SHOP = 11, MUSIC_STORE = 14;

// What the profile must hold, kept by the rules from what the player did.
struct Expected {
    int64_t cash = 500;  // a new profile's
    int64_t deposit = 0;
    double fame = 0;
    int day = 1;
    std::map<int, int> items;
    std::map<int, int> levels;  // instrument type to level, where above 1
    std::set<int> instruments = {0, 10, 20, 30, 40, 50};
    int drumKit = 40;                // the equipped drum kit
    std::map<int, int> equipped;     // item category to the equipped item
    int songs = 0;                   // own songs saved
    struct Album {
        int day;  // pressed
        int64_t price, sales;
    };
    std::vector<Album> albums;
    std::set<int> achievements;
    std::set<int> events;  // achievements earned by what the player did, not by the profile's state
};

// A run of the four-lane game as the results panel reads it.
struct GigRun {
    int percentage;
    int hits;  // PERFECT, GREAT and GOOD together
    int64_t score;
};

// The gig's pay: the venue's cost (10 for a free venue) scaled by the final
// percentage, 0 at 0 %, the cost at 50 %, twice it at 100 %, plus a share of the score.
int64_t payOf(int venueCost, const GigRun& r) {
    const double c = venueCost == 0 ? 10 : venueCost;
    const auto base = static_cast<int64_t>(c + c * ((r.percentage - 50) / 100.0) * 2);
    return static_cast<int64_t>(static_cast<double>(base) + (static_cast<double>(r.score) / (2000 - r.hits)) * (c / 2000));
}

// The fame after a gig: the venue's base fame, smaller the more famous the
// band already is, raised by the share above 50 %, lost whole below it.
double fameAfter(double baseFame, double fame, int percentage) {
    double f = baseFame * (1 / (1 + fame * 0.5));
    const double m = (percentage - 50) / 100.0;
    f = m >= 0 ? f * (1 + m) : -f;
    return std::clamp(fame + f, 0.0, 5.0);
}

// A day passes: a hundredth of the savings, rounded down, is added to them;
// an album pays on every seventh day after its pressing, less each week,
// more the more famous the band.
void dayPasses(Expected& e) {
    ++e.day;
    e.deposit += static_cast<int64_t>(static_cast<double>(e.deposit) * 0.01);
    for (Expected::Album& album : e.albums) {
        const int d = e.day - album.day;
        if (d % 7 != 0) continue;
        const double k = d / 7;
        const auto income = static_cast<int64_t>(std::sqrt(k) / k * (0.425 + e.fame * 0.085) * static_cast<double>(album.price));
        album.sales += income;
        e.cash += income;
    }
}

// A song's price in an album: 15 a second of its length and 21 a loop.
int64_t songPriceOf(const PlayerData::Json& song) {
    return static_cast<int64_t>(song.at("length").get<double>() * 0.001 * 15 +
                                static_cast<double>(song.at("array").size()) * 21);
}

// The assignments as the rules run them: one current assignment per
// difficulty (ids 1-7 easy, 8-14 moderate, 15-21 difficult), counted up by
// the reports, paid when complete and replaced by a draw that never repeats
// it; nothing counts once three are complete. The draws come from the same
// seeded sequence the game is given.
class Assignments {
public:
    // A seed whose first picks (1, 10 and 15) the first gig with every note completes.
    static constexpr uint64_t SEED = 43;
    Assignments() : random_(SEED) {
        for (int d = 0; d < 3; ++d) pick(d);
    }
    static AssignmentManager::RandomSource source() {
        auto engine = std::make_shared<std::mt19937_64>(SEED);
        return [engine] { return std::uniform_real_distribution<double>(0, 1)(*engine); };
    }
    // The reports of one moment; the count that stops them rises only when the server answers, later.
    void batch(Expected& e, const std::vector<std::pair<int, double>>& reports) {
        const int answered = completed_;
        for (const auto& [id, amount] : reports) {
            if (answered >= 3) return;
            const int d = (id - 1) / 7;
            if (current_[d] != id) continue;
            counts_[d] += amount;
            if (counts_[d] < required(id)) continue;
            ++completed_;
            pick(d);
            e.cash += REWARDS[d];
        }
    }
    int current(int difficulty) const { return current_[difficulty]; }
    int completed() const { return completed_; }

private:
    static constexpr int REWARDS[3] = {100, 300, 500};
    static double required(int id) {
        static const std::map<int, double> counts = {{2, 3}, {9, 6}, {16, 9}, {11, 2}, {18, 3}, {14, 2}, {21, 3}};
        const auto it = counts.find(id);
        return it == counts.end() ? 0 : it->second;
    }
    void pick(int d) {
        const int noted = current_[d];
        int id;
        do id = d * 7 + 1 + static_cast<int>(std::uniform_real_distribution<double>(0, 1)(random_) * 7);
        while (id == noted);
        current_[d] = id;
        counts_[d] = 0;
    }
    std::mt19937_64 random_;
    int current_[3] = {0, 0, 0};
    double counts_[3] = {0, 0, 0};
    int completed_ = 0;
};

class Career : public ::testing::Test {
protected:
    struct Step {
        const char* name;
        void (Career::*run)();
    };
    static const Step STEPS[];

    void SetUp() override {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("zandrel-career-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const auto files = testserver::TestCertificates::writeLoopback(dir.string(), "Zandrel career CA");
        const std::string& caFile = files.caFile;
        testserver::GameServerOptions options{SALT, SEPARATOR, {}, 10, {}};
        // The server tells the new account's password to its console; here, to the test.
        options.onRegistered = [this](const std::string& name, const std::string& password) {
            std::lock_guard lock(accountMutex);
            account = {name, password};
        };
        server = std::make_unique<testserver::GameServer>(options);
        const int port = server->start(files.certFile, files.keyFile);
        ASSERT_GT(port, 0) << server->error();
        h = std::make_unique<Harness>(Harness::Options{.width = 960,
                                                       .height = 640,
                                                       .name = "career/career",
                                                       .serverUrl = "https://127.0.0.1:" + std::to_string(port),
                                                       .caFile = caFile,
                                                       .signSalt = SALT,
                                                       .signSeparator = SEPARATOR,
                                                       .serverInRealTime = true});
        ServerInterface::instance().setLoggedIn(false);
        AssignmentManager::instance().restart(Assignments::source());
    }
    void TearDown() override {
        h.reset();
        if (server) server->stop();
        std::filesystem::remove_all(dir);
    }

    // --- Driving the screens ---

    bool waitFor(const std::function<bool()>& done, int frames = 4000) { return waitForServer(*h, done, frames); }
    void tapObject(const rt::DisplayObject& o) { h->tap(middleOf(o)); }
    static PopUpHandler& popUp() { return PopUpHandler::instance(); }
    // The text of the pop-up once it offers an answer.
    std::string answerable() {
        auto ready = [] {
            const PopUpHandler& p = popUp();
            return p.isOpen() && ((p.okButton() && p.okButton()->stage()) || (p.yesButton() && p.yesButton()->stage()));
        };
        if (!waitFor(ready)) return "<no pop-up>";
        h->frames(45);
        return popUp().displayText()->text();
    }
    void answer(const PopUpButtonPtr& button) {
        ASSERT_TRUE(button && button->stage()) << "the answer is not on the screen";
        tapObject(*button);
        h->frames(40);
    }
    template <class Screen>
    std::shared_ptr<Screen> on() const {
        return std::dynamic_pointer_cast<Screen>(h->currentScreen());
    }
    // A screen's first visit opens its tutorial; the player reads it and closes it.
    template <class Screen>
    void closeTutorial(const std::shared_ptr<Screen>& screen) {
        h->frames(60);
        if (!screen->tutorial() || !screen->tutorial()->isOpen()) return;
        ASSERT_TRUE(h->tapNamed(Tutorial::EXIT_BUTTON.name));
        h->frames(60);
        EXPECT_FALSE(screen->tutorial()->isOpen());
    }

    // From the map to the screen a place opens.
    void visit(size_t place) {
        auto map = on<MapScreen>();
        ASSERT_TRUE(map) << "not on the map";
        ASSERT_TRUE(map->inputEnabled());
        h->dragIntoView(*map->places()[place]);
        h->tap(middleOf(*map->places()[place]));
        h->frames(40);
        ASSERT_TRUE(h->waitForSwitch());
        ASSERT_NE(h->currentScreen(), map) << MapScreen::PLACES[place].art << " opened nothing";
    }
    void backOnTheMap() {
        ASSERT_TRUE(h->waitForSwitch());
        ASSERT_TRUE(on<MapScreen>());
        h->frames(120);  // the day banner, if any, and the toasts of the switch
    }

    // The title's tap, up to the ready login panel.
    void openLogin() {
        ASSERT_TRUE(waitFor([&] { return on<StartScreen>() && on<StartScreen>()->state() == StartScreen::State::WaitingForTap; }));
        h->tap(h->design(480, 320));
        ASSERT_TRUE(on<StartScreen>()->login());
        h->frames(90);
        ASSERT_EQ(login().state(), LoginPopUp::State::Ready);
    }
    LoginPopUp& login() { return *on<StartScreen>()->login(); }
    void typeInto(InputText& field, const std::string& text) {
        tapObject(field);
        h->type(text);
    }
    // On the ready login panel: the account's name and password, the welcome
    // (by the first name typed at registration) answered, the map.
    void submitLogin(const char* firstName = NEW_PLAYER[0].second) {
        ASSERT_EQ(login().state(), LoginPopUp::State::Ready);
        typeInto(*login().userField(), account.first);
        typeInto(*login().passwordField(), account.second);
        tapObject(*login().loginButton());
        const std::string welcome = answerable();
        EXPECT_NE(welcome.find(firstName), std::string::npos) << "welcomed by first name: " << welcome;
        answer(popUp().okButton());
        ASSERT_TRUE(h->waitForSwitch());
        auto map = on<MapScreen>();
        ASSERT_TRUE(map) << "the login ends on the map";
        EXPECT_TRUE(ServerInterface::instance().loggedIn());
        EXPECT_EQ(PlayerData::instance().name(), std::optional<std::string>(account.first));
        closeTutorial(map);
        h->frames(200);
    }

    // An own song's chart for one instrument type: the charts of that type's
    // loops, each moved by the loop's start, in time order.
    static std::vector<NoteChartEntry> chartOf(const PlayerData::Json& song, int type) {
        std::vector<NoteChartEntry> chart;
        for (const auto& placed : song.at("array")) {
            const SoundData& loop = *SoundReference::instance().getSoundDataByID(placed.at("id").get<int>());
            if (loop.instrumentID != type) continue;
            for (NoteChartEntry note : loop.beatList) {
                note.st += placed.at("st").get<int>();
                chart.push_back(note);
            }
        }
        std::stable_sort(chart.begin(), chart.end(), [](const auto& x, const auto& y) { return x.st < y.st; });
        return chart;
    }

    // The drummer shows the equipped kit: the same picture as at an earlier
    // gig on that kit, another than on any other kit.
    void checkDrummer(GameScreen& game) {
        const auto pixels = drummerPixels(game);
        ASSERT_FALSE(pixels.empty()) << "no drummer on stage";
        for (const auto& [kit, seen] : drummers) {
            if (kit == expected.drumKit) {
                EXPECT_EQ(pixels, seen) << "the drummer on kit " << kit;
            } else {
                EXPECT_NE(pixels, seen) << "the drummer on kit " << expected.drumKit << " looks as on kit " << kit;
            }
        }
        drummers[expected.drumKit] = pixels;
    }

    // A gig: the venue's list, its first franchise song or one of the
    // player's own (under the created filter, played on its first loop's
    // type), Perform, the song on the keys (every note but those the player
    // misses), the results, Exit. Returns the run as the results panel reads
    // it; the cost paid, the drummer's kit and the equipped score item are checked.
    GigRun gig(size_t place, int venue, int missFrom, int missTo, std::optional<int> ownSong = std::nullopt) {
        visit(place);
        auto list = on<SongSelectionScreen>();
        EXPECT_TRUE(list && list->venueMode());
        if (!list) return {};
        closeTutorial(list);
        EXPECT_EQ(BackgroundReference::currentArea, venue);
        h->frames(60);
        const PlayerData::Json* own = ownSong ? PlayerData::instance().getSongDataById(*ownSong) : nullptr;
        EXPECT_EQ(!own, !ownSong) << "no own song " << ownSong.value_or(-1);
        if (own) {
            EXPECT_TRUE(h->tapNamed("created"));
            h->frames(60);
        }
        const int song = own ? *ownSong : BackgroundReference::getTallimoSongs().at(0);
        // A row further down the list is dragged up into view first.
        if (auto row = h->app().stage().descendantByName(SongSelectionScreen::rowName(song)); row && own)
            h->dragIntoView(*row);
        EXPECT_TRUE(h->tapNamed(SongSelectionScreen::rowName(song)));
        h->frames(10);
        h->screenshot("venue-" + std::to_string(venue) + "-chosen" + (own ? "-own" : ""));
        const int64_t before = PlayerData::instance().cash();
        EXPECT_TRUE(h->tapNamed(SongSelectionScreen::ART.perform));
        EXPECT_TRUE(h->waitForSwitch());
        auto game = on<GameScreen>();
        EXPECT_TRUE(game);
        if (!game) return {};
        EXPECT_EQ(PlayerData::instance().cash(), before - BackgroundReference::getCost()) << "Perform pays the venue";
        expected.cash -= BackgroundReference::getCost();
        expected.events.insert(own ? AchievementReference::MITH : AchievementReference::QZFN);
        // The diner and the cafe are none of the park, the theatre and the arena.
        assignments.batch(expected, {{2, 1}, {9, 1}, {16, 1}});

        std::vector<NoteChartEntry> chart;
        if (own) {
            const int type = SoundReference::instance().getSoundDataByID(own->at("array").at(0).at("id").get<int>())->instrumentID;
            chart = chartOf(*own, type);
            EXPECT_EQ(game->state(), GameScreen::State::Picking) << "an own song asks for the instrument first";
            h->frames(40);
            h->screenshot("venue-" + std::to_string(venue) + "-picker");
            EXPECT_TRUE(h->tapNamed(std::string(InstrumentSelection::NAME_PICTURE) + std::to_string(type)));
            EXPECT_TRUE(h->tapNamed(InstrumentSelection::nameOf(InstrumentSelection::PLAY)));
            EXPECT_TRUE(h->runUntil([&] { return game->state() == GameScreen::State::Running; }));
        } else {
            chart = SoundReference::instance().getSoundDataByID(song)->beatList;
        }
        EXPECT_FALSE(chart.empty());
        h->step();
        checkDrummer(*game);
        int shot = 0;
        playOnTheKeys(*h, *game, chart, missFrom, missTo, [&] {
            h->screenshot("venue-" + std::to_string(venue) + "-playing-" + std::to_string(++shot) + (own ? "-own" : ""));
        });
        const ScoreTracker& tracker = game->tracker();
        const int missed = missTo - missFrom;
        EXPECT_EQ(tracker.getScoreCount(ScoreReference::MISS), missed);
        EXPECT_EQ(tracker.getScoreCount(ScoreReference::PERFECT), static_cast<int>(chart.size()) - missed);
        GigRun run{tracker.getFinalPercentage(),
                   tracker.getScoreCount(ScoreReference::PERFECT) + tracker.getScoreCount(ScoreReference::GREAT) +
                       tracker.getScoreCount(ScoreReference::GOOD),
                   tracker.getFinalScore()};
        if (missed == 0) {
            EXPECT_EQ(run.percentage, 100) << "every note PERFECT";
        }
        const int misses = tracker.getScoreCount(ScoreReference::MISS);
        std::vector<std::pair<int, double>> ends;
        if (run.percentage >= 92) ends.push_back({17, 0});
        if (run.percentage >= 83) ends.push_back({10, 0});
        if (run.percentage >= 70) ends.push_back({3, 0});
        if (misses == 0) ends.push_back({15, 0});
        if (misses <= 5) ends.push_back({8, 0});
        if (misses <= 10) ends.push_back({1, 0});
        if (!own) assignments.batch(expected, ends);
        // An equipped score item raises the score by its percentage, and one unit is eaten.
        if (const auto it = expected.equipped.find(ItemReference::SCORE); it != expected.equipped.end()) {
            const ItemData& item = *ItemReference::instance().getItemDataByID(it->second);
            run.score = static_cast<int64_t>(static_cast<double>(run.score) * (1 + item.modifier * 0.01));
            if (--expected.items[item.id] == 0) {
                expected.items.erase(item.id);
                expected.equipped.erase(it);
            }
        }
        expected.cash += payOf(BackgroundReference::getCost(), run);
        expected.fame = fameAfter(BackgroundReference::getBaseFame(), expected.fame, run.percentage);
        h->frames(200);
        const auto* results = dynamic_cast<const ResolutionDisplay*>(game->results());
        EXPECT_TRUE(results);
        if (results) {
            EXPECT_EQ(results->lastScore(), run.score) << "the score on the results panel";
        }
        h->screenshot("venue-" + std::to_string(venue) + "-results" + (own ? "-own" : ""));
        EXPECT_TRUE(h->tapNamed(ResolutionDisplay::EXIT_BUTTON.name));
        dayPasses(expected);
        backOnTheMap();
        return run;
    }

    // --- What must follow ---

    // The achievements the profile's state earns by the table's rules, with those of the events.
    static void earnByState(Expected& expected) {
        const PlayerData& p = PlayerData::instance();
        std::set<int>& a = expected.achievements;
        a.insert(expected.events.begin(), expected.events.end());
        if (std::any_of(expected.levels.begin(), expected.levels.end(), [](const auto& l) { return l.second > 1; }))
            a.insert(AchievementReference::OTPF);
        if (expected.instruments.size() >= 10) a.insert(AchievementReference::IMAC);
        if (expected.songs >= 1) a.insert(AchievementReference::MZJR);
        if (expected.songs >= 10) a.insert(AchievementReference::MIMY);
        if (p.obtainedSounds().size() >= 50) a.insert(AchievementReference::SUDJ);
        if (expected.fame >= 1) a.insert(AchievementReference::MSNS);
        if (expected.fame >= 5) a.insert(AchievementReference::RTLL);
        if (expected.cash + expected.deposit >= 20000) a.insert(AchievementReference::S4SS);
        if (expected.cash + expected.deposit >= 50000) a.insert(AchievementReference::PRMN);
    }
    void checkProfile() { checkProfile(expected); }
    void checkProfile(Expected& expected) {
        const PlayerData& p = PlayerData::instance();
        EXPECT_EQ(p.cash(), expected.cash);
        EXPECT_EQ(p.deposit(), expected.deposit);
        EXPECT_NEAR(p.fame(), expected.fame, 1e-9);
        EXPECT_EQ(p.currentDay(), expected.day);
        for (const auto& item : ItemReference::instance().getItemList()) {
            const auto it = expected.items.find(item.id);
            EXPECT_EQ(p.getItemCountById(item.id), it == expected.items.end() ? 0 : it->second) << "item " << item.id;
        }
        for (int type = 0; type < 6; ++type) {
            const auto it = expected.levels.find(type);
            EXPECT_EQ(p.getInstrumentLevel(type), it == expected.levels.end() ? 1 : it->second) << "type " << type;
        }
        EXPECT_EQ(p.getEquippedInstrument(InstrumentReference::DRUMS), expected.drumKit);
        for (int category : {ItemReference::SCORE, ItemReference::RETRY, ItemReference::RESCUE}) {
            const auto it = expected.equipped.find(category);
            EXPECT_EQ(p.getEquippedItem(category), it == expected.equipped.end() ? -1 : it->second) << "category " << category;
        }
        EXPECT_EQ(p.songList().size(), static_cast<size_t>(expected.songs));
        ASSERT_EQ(p.albumList().size(), expected.albums.size());
        for (size_t i = 0; i < expected.albums.size(); ++i) {
            EXPECT_EQ(p.albumList()[i].at("cost"), expected.albums[i].price) << "album " << i;
            EXPECT_EQ(p.albumList()[i].at("sales"), expected.albums[i].sales) << "album " << i;
        }
        const auto& owned = p.obtainedInstruments();
        EXPECT_EQ(std::set<int>(owned.begin(), owned.end()), expected.instruments);
        earnByState(expected);
        std::set<int> earned;
        for (const auto& row : AchievementReference::instance().achievementList())
            if (p.isAchievementObtained(row.id)) earned.insert(row.id);
        EXPECT_EQ(earned, expected.achievements);
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(AssignmentManager::instance().getCurrentAssignmentByDifficulty(d)->id, assignments.current(d))
                << "difficulty " << d;
    }

    // --- The steps ---

    void registerAnAccount() { registerWith(NEW_PLAYER, ""); }
    // The title's login panel, Register, the form filled in, the answer naming the new account.
    void registerWith(const auto& player, const std::string& shot) {
        openLogin();
        h->screenshot(shot + "login");
        tapObject(*login().registerButton());
        RegistrationPopUp& form = *login().registration();
        ASSERT_TRUE(waitFor([&] { return form.isShown(); }));
        h->frames(45);
        for (const auto& [field, text] : player) typeInto(*form.field(field), text);
        tapObject(*form.agreeSwitch());
        h->screenshot(shot + "registration");
        tapObject(*form.registerButton());
        const std::string thanks = answerable();
        std::lock_guard lock(accountMutex);
        ASSERT_FALSE(account.first.empty()) << thanks;
        EXPECT_NE(thanks.find(account.first), std::string::npos) << "the answer names the account: " << thanks;
        answer(popUp().okButton());
        EXPECT_FALSE(form.isShown());
        EXPECT_FALSE(ServerInterface::instance().loggedIn()) << "registering logs nobody in";
    }

    // Registration leaves the login panel ready; the player logs in on it.
    void logInAndReachTheMap() {
        submitLogin();
        h->screenshot("map-first");
    }

    void dinerWithEveryNote() { gig(DINER, BackgroundReference::DINER, 0, 0); }

    void cafeWithEveryNote() { gig(CAFE, BackgroundReference::CAFE, 0, 0); }

    void cafeWithARunOfMisses() {
        const GigRun run = gig(CAFE, BackgroundReference::CAFE, 10, 40);
        EXPECT_LT(run.percentage, 100);
    }

    // The music store offers a drum kit only from its required drum level:
    // Kesh trains first, and the player watches the level-up.
    void trainKeshAndWatch() {
        visit(TRAINING);
        auto centre = on<TrainingScreen>();
        ASSERT_TRUE(centre);
        closeTutorial(centre);
        h->screenshot("training");
        h->frames(140);  // the members move in
        ASSERT_TRUE(h->tapNamed("kesh"));
        h->frames(40);
        ASSERT_TRUE(popUp().isOpen());
        h->screenshot("training-offer");
        const int level = PlayerData::instance().getInstrumentLevel(InstrumentReference::DRUMS);
        tapObject(*popUp().yesButton());
        ASSERT_TRUE(h->waitForSwitch());
        auto scene = on<MemberTrainingDisplay>();
        ASSERT_TRUE(scene);
        expected.cash -= 600LL * level - 400;  // the price of training from a level
        expected.levels[InstrumentReference::DRUMS] = level + 1;
        int guard = 0;
        while (scene->clip()->isPlaying() && guard++ < 400) {
            h->step(33);
            if (guard == 40) h->screenshot("cutscene-middle");
        }
        EXPECT_EQ(scene->clip()->currentFrame(), scene->clip()->totalFrames()) << "played to its end";
        h->frames(20, 33);
        h->screenshot("cutscene-end");
        h->tap(middleOf(*scene->mask()));
        ASSERT_TRUE(h->waitForSwitch());
        ASSERT_TRUE(on<TrainingScreen>());
        h->frames(60);
        ASSERT_TRUE(h->tapNamed(TrainingScreen::NAME_EXIT));
        backOnTheMap();
    }

    // The cheapest drum kit not yet owned that the drum level allows.
    void buyADrumKit() {
        const int level = PlayerData::instance().getInstrumentLevel(InstrumentReference::DRUMS);
        const InstrumentData* kit = nullptr;
        for (const InstrumentData* model :
             InstrumentReference::instance().getInstrumentListtByInstrumentID(InstrumentReference::DRUMS))
            if (!expected.instruments.count(model->id) && model->levelRequired <= level && (!kit || model->cost < kit->cost))
                kit = model;
        ASSERT_TRUE(kit);
        ASSERT_GE(expected.cash, kit->cost) << "the gigs paid for it";
        visit(MUSIC_STORE);
        auto store = on<MusicStoreScreen>();
        ASSERT_TRUE(store);
        closeTutorial(store);
        h->screenshot("music-store");
        ASSERT_TRUE(h->tapNamed("MusicStoreDrums"));
        h->frames(60);
        ASSERT_TRUE(h->tapNamed(StoreSelection::NAME_PREFIX + std::to_string(kit->id)));
        h->frames(60);
        h->screenshot("music-store-card");
        ASSERT_TRUE(h->tapNamed(BUY));
        h->frames(60);
        answer(popUp().yesButton());
        h->frames(20);
        h->screenshot("music-store-bought");
        answer(popUp().okButton());
        expected.cash -= kit->cost;
        expected.instruments.insert(kit->id);
        boughtKit = kit->id;
        assignments.batch(expected, {{7, 0}, {14, 1}, {21, 1}});
        ASSERT_TRUE(h->tapNamed(StoreWindow::NAME_CLOSE));
        h->frames(60);
        ASSERT_TRUE(h->tapNamed(MusicStoreScreen::NAME_EXIT));
        backOnTheMap();
    }

    // One unit of the cheapest consumable of the window's first rows, those in view.
    void buyAConsumable() {
        visit(SWEET_SHOP);
        auto store = on<CandyStoreScreen>();
        ASSERT_TRUE(store);
        closeTutorial(store);
        h->screenshot("candy-store");
        const ItemData* item = nullptr;
        for (const ItemData& i : ItemReference::instance().getItemList()) {
            auto tile = h->app().stage().descendantByName(StoreSelection::NAME_PREFIX + std::to_string(i.id));
            if (tile && middleOf(*tile).y < h->design(480, 480).y && (!item || i.cost < item->cost)) item = &i;
        }
        ASSERT_TRUE(item);
        ASSERT_GE(expected.cash, item->cost);
        ASSERT_TRUE(h->tapNamed(StoreSelection::NAME_PREFIX + std::to_string(item->id)));
        h->frames(60);
        h->screenshot("candy-store-card");
        ASSERT_TRUE(h->tapNamed(BUY));
        h->frames(60);
        ASSERT_TRUE(h->tapNamed(ItemCountPopUp::MORE_ARROW.name));
        h->frames(15);
        h->screenshot("candy-store-count");
        ASSERT_TRUE(h->tapNamed(ItemCountPopUp::OK_BUTTON.name));
        h->frames(60);
        answer(popUp().okButton());
        expected.cash -= item->cost;
        expected.items[item->id] += 1;
        boughtItem = item->id;
        ASSERT_TRUE(h->tapNamed(StoreWindow::NAME_CLOSE));
        h->frames(40);
        backOnTheMap();
    }

    // The headquarters from the map, its tutorial read.
    std::shared_ptr<HQScreen> headquarters() {
        visit(MapScreen::HQ_PLACE);
        auto hq = on<HQScreen>();
        EXPECT_TRUE(hq);
        if (hq) closeTutorial(hq);
        return hq;
    }
    // In the headquarters: a piece of furniture, the owned entry's tile, Equip on its card.
    void equipIn(const char* furniture, int id, const std::string& shot) {
        ASSERT_TRUE(h->tapNamed(furniture));
        h->frames(60);
        h->screenshot(shot);
        ASSERT_TRUE(h->tapNamed(StoreSelection::NAME_PREFIX + std::to_string(id)));
        h->frames(60);
        h->screenshot(shot + "-card");
        ASSERT_TRUE(h->tapNamed(EQUIP));
        h->frames(90);
        h->screenshot(shot + "-equipped");
        ASSERT_TRUE(h->tapNamed(StoreWindow::NAME_CLOSE));
        h->frames(60);
    }
    void leaveTheHeadquarters(const HQScreen& hq) {
        EXPECT_TRUE(hq.roomEnabled());
        ASSERT_TRUE(h->tapNamed(HQScreen::NAME_EXIT));
        backOnTheMap();
    }

    // The kit bought goes on the drummer in the trunk; the next gig shows it.
    void equipTheKit() {
        ASSERT_GE(boughtKit, 0);
        auto hq = headquarters();
        ASSERT_TRUE(hq);
        h->screenshot("hq");
        equipIn("HQTrunk", boughtKit, "hq-trunk");
        expected.drumKit = boughtKit;
        leaveTheHeadquarters(*hq);
    }

    // The consumable goes into its category's slot in the fridge; the next
    // gig (on the new kit) eats one unit at the results and scores the more.
    void useTheItem() {
        ASSERT_GE(boughtItem, 0);
        const ItemData& item = *ItemReference::instance().getItemDataByID(boughtItem);
        ASSERT_EQ(item.category, ItemReference::SCORE) << "the career's consumable is a score item";
        auto hq = headquarters();
        ASSERT_TRUE(hq);
        equipIn("HQRefrigirator", item.id, "hq-fridge");
        expected.equipped[item.category] = item.id;
        checkProfile();
        leaveTheHeadquarters(*hq);
        gig(DINER, BackgroundReference::DINER, 0, 0);
    }

    // From the studio's list a new song in the mixer: one owned loop of the
    // row's type dragged onto its row at `start`, the title, Save.
    void composeAndSave(int row, int start, const std::string& title) {
        ASSERT_TRUE(on<SongSelectionScreen>());
        ASSERT_TRUE(h->tapNamed(SongSelectionScreen::ART.add));
        ASSERT_TRUE(h->waitForSwitch());
        auto mixer = on<MixerScreen>();
        ASSERT_TRUE(mixer);
        closeTutorial(mixer);
        ASSERT_TRUE(h->tapNamed(MixerScreen::rowName(row)));
        h->frames(40);
        ASSERT_EQ(mixer->sampleTab()->type(), row);
        dragLoop(*h, *mixer, 0, row, start);
        h->frames(5);
        ASSERT_EQ(mixer->samples().size(), 1u) << "the loop landed on its row";
        ASSERT_TRUE(h->tapNamed(mixer->titleField()->name));
        h->type(title);
        h->key(13);
        h->frames(5);
        if (expected.songs == 0) h->screenshot("mixer-composed");
        ASSERT_TRUE(h->tapNamed(mixer->button(MixerScreen::SAVE)->name));
        EXPECT_EQ(answerable(), Localization::getTranslation(MixerScreen::TEXT.saveSuccess));
        answer(popUp().okButton());
        const PlayerData::Json* stored = PlayerData::instance().getSongDataById(mixer->song()->id);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->at("name"), title);
        ASSERT_EQ(stored->at("array").size(), 1u);
        EXPECT_EQ(stored->at("array")[0]["st"], start);
        ++expected.songs;
        assignments.batch(expected, {{4, 0}, {11, 1}, {18, 1}});
    }
    void leaveTheMixer() {
        auto mixer = on<MixerScreen>();
        ASSERT_TRUE(mixer);
        EXPECT_FALSE(mixer->modified());
        ASSERT_TRUE(h->tapNamed(mixer->button(MixerScreen::EXIT)->name));
        ASSERT_TRUE(h->waitForSwitch());
        ASSERT_TRUE(on<SongSelectionScreen>());
        h->frames(60);
    }
    void leaveTheList() {
        ASSERT_TRUE(h->tapNamed(SongSelectionScreen::ART.exit));
        backOnTheMap();
    }

    // A song composed and saved, practised through the picker (the mixer
    // comes back with the song as it was), then performed at the cafe.
    void aSongOfTheMixer() {
        visit(STUDIO);
        auto list = on<SongSelectionScreen>();
        ASSERT_TRUE(list && !list->venueMode());
        closeTutorial(list);
        h->screenshot("studio");
        composeAndSave(0, 0, "Career Song 1");
        if (HasFatalFailure()) return;
        auto mixer = on<MixerScreen>();
        const int id = mixer->song()->id;
        const PlayerData::Json stored = *PlayerData::instance().getSongDataById(id);
        h->frames(60 * 8);  // the first song's toasts leave the pause button free

        ASSERT_TRUE(h->tapNamed(mixer->button(MixerScreen::PRACTICE)->name));
        ASSERT_TRUE(h->waitForSwitch());
        auto game = on<GameScreen>();
        ASSERT_TRUE(game);
        EXPECT_EQ(game->request().mode, PerformanceRequest::Mode::MixerPreview);
        ASSERT_EQ(game->state(), GameScreen::State::Picking);
        h->frames(30);
        h->screenshot("practice-picker");
        ASSERT_TRUE(h->tapNamed(std::string(InstrumentSelection::NAME_PICTURE) + "0"));
        ASSERT_TRUE(h->tapNamed(InstrumentSelection::nameOf(InstrumentSelection::PLAY)));
        ASSERT_TRUE(h->runUntil([&] { return game->state() == GameScreen::State::Running; }));
        h->frames(250);
        h->screenshot("practice");
        ASSERT_TRUE(h->tapNamed(GameScreen::NAME.pause));
        h->frames(40);
        ASSERT_TRUE(h->tapNamed(GameMenuPopUp::nameOf(GameMenuPopUp::EXIT)));
        h->frames(40);
        ASSERT_TRUE(h->waitForSwitch());
        mixer = on<MixerScreen>();
        ASSERT_TRUE(mixer) << "practice goes back to the mixer";
        h->frames(30);
        EXPECT_EQ(mixer->song()->id, id);
        EXPECT_EQ(mixer->titleField()->text(), "Career Song 1");
        EXPECT_EQ(mixer->song()->getSongData().at("array"), stored.at("array")) << "the song comes back as it was";
        h->screenshot("mixer-after-practice");
        checkProfile();  // practice pays nothing and lets no day pass
        leaveTheMixer();
        if (HasFatalFailure()) return;
        leaveTheList();
        if (HasFatalFailure()) return;
        gig(CAFE, BackgroundReference::CAFE, 0, 0, id);
    }

    // Seven more songs of a loop each, an album of the eight pressed in the
    // production studio at their price, and own-song gigs until the seventh
    // day after, when it pays.
    void anAlbum() {
        visit(STUDIO);
        ASSERT_TRUE(on<SongSelectionScreen>());
        h->frames(60);
        while (expected.songs < 8) {
            composeAndSave(expected.songs % 4, 0, "Career Song " + std::to_string(expected.songs + 1));
            if (HasFatalFailure()) return;
            leaveTheMixer();
            if (HasFatalFailure()) return;
        }
        h->screenshot("studio-eight-songs");
        leaveTheList();
        if (HasFatalFailure()) return;
        h->frames(60 * 6);  // the toasts of the songs leave

        int64_t price = 0;
        for (const auto& song : PlayerData::instance().songList()) price += songPriceOf(song);
        ASSERT_GE(expected.cash, price) << "the gigs paid for it";
        visit(PRODUCTION);
        auto studio = on<ProductionScreen>();
        ASSERT_TRUE(studio);
        h->frames(60);  // the bars come in
        h->screenshot("production");
        ASSERT_TRUE(h->tapNamed(ProductionScreen::ART.add));
        h->frames(70);
        AlbumCreation& wizard = *studio->albumCreation();
        ASSERT_TRUE(wizard.isOpen());
        CoverLayer& cover = *wizard.coverLayer();
        h->tap(middleOf(*cover.tabs()->hitArea(2)));
        h->frames(5);
        auto& titleTab = dynamic_cast<TitleEntryTab&>(*cover.tabs()->tab(2));
        tapObject(*titleTab.field());
        h->type("First Album");
        h->key(13, 13);
        h->frames(10);
        h->screenshot("album-cover");
        tapObject(*wizard.nextButton());
        h->frames(80);
        ASSERT_EQ(wizard.currentPage(), AlbumCreation::SONGS);
        SongsLayer& songs = *wizard.songsLayer();
        ASSERT_EQ(songs.sourceList()->getList().size(), 8u);
        while (!songs.sourceList()->getList().empty())
            dropInto(*h, *songs.sourceList()->getList().front(), *songs.selectList());
        ASSERT_EQ(songs.getSelectList().size(), 8u);
        EXPECT_EQ(songs.getCost(), price);
        h->screenshot("album-songs");
        tapObject(*wizard.nextButton());
        h->frames(80);
        ASSERT_EQ(wizard.currentPage(), AlbumCreation::CONFIRM);
        h->screenshot("album-confirm");
        tapObject(*wizard.publishButton());
        EXPECT_EQ(answerable(), Localization::getTranslation(AlbumCreation::TEXT.proceed));
        h->screenshot("album-release-question");
        answer(popUp().yesButton());
        h->frames(80);
        EXPECT_FALSE(wizard.isOpen());
        expected.cash -= price;
        expected.albums.push_back({expected.day, price, 0});
        h->screenshot("album-pressed");
        checkProfile();
        ASSERT_TRUE(h->tapNamed(ProductionScreen::ART.exit));
        backOnTheMap();

        // The days pass with the band's own songs at the diner; nothing comes
        // in before the seventh, then the album's first week.
        const int pressed = expected.day;
        for (int i = 0; expected.day < pressed + 7; ++i) {
            const int song = PlayerData::instance().songList().at(static_cast<size_t>(i) % 8).at("id").get<int>();
            gig(DINER, BackgroundReference::DINER, 0, 0, song);
            if (HasFatalFailure()) return;
            EXPECT_EQ(expected.albums[0].sales > 0, expected.day == pressed + 7) << "the album pays on the seventh day";
            if (expected.day == pressed + 7) h->screenshot("map-album-paid");
            checkProfile();
        }
    }

    // Half the cash goes into savings; two gigs later the bank shows the interest of the two days.
    void depositAndEarnInterest() {
        visit(BANK);
        auto bank = on<BankScreen>();
        ASSERT_TRUE(bank);
        closeTutorial(bank);
        h->screenshot("bank");
        const int64_t amount = expected.cash / 2;
        ASSERT_GT(amount, 0);
        ASSERT_TRUE(h->tapNamed(BankScreen::DEPOSIT_BUTTON.name));
        h->frames(50);
        ASSERT_TRUE(h->tapNamed(MoneyTransferPopUp::AMOUNT_FIELD.name));
        h->type(std::to_string(amount));
        h->screenshot("bank-deposit");
        ASSERT_TRUE(h->tapNamed(MoneyTransferPopUp::OK_BUTTON.name));
        h->frames(50);
        expected.cash -= amount;
        expected.deposit += amount;
        std::vector<std::pair<int, double>> deposits;
        if (amount >= 1000) deposits.push_back({5, 0});
        if (amount >= 3000) deposits.push_back({12, 0});
        if (amount >= 8000) deposits.push_back({19, 0});
        assignments.batch(expected, deposits);
        checkProfile();
        ASSERT_TRUE(h->tapNamed(BankScreen::NAME_EXIT));
        backOnTheMap();

        const int64_t saved = expected.deposit;
        gig(DINER, BackgroundReference::DINER, 0, 0);
        gig(DINER, BackgroundReference::DINER, 0, 0);
        visit(BANK);
        bank = on<BankScreen>();
        ASSERT_TRUE(bank);
        h->frames(30);
        const std::string interest = Localization::numberFormat(static_cast<double>(expected.deposit - saved));
        EXPECT_EQ(answerable(), lprintf(BankScreen::LOC_EARNINT, {{"interest", interest}}));
        h->screenshot("bank-interest");
        answer(popUp().okButton());
        ASSERT_TRUE(h->tapNamed(BankScreen::NAME_EXIT));
        backOnTheMap();
    }
    // In the map's open menu: Switch user, which logs out and shows the title.
    void toTheTitle() {
        ASSERT_TRUE(h->tapNamed("switchUser"));
        ASSERT_TRUE(h->waitForSwitch());
        ASSERT_TRUE(on<StartScreen>());
        EXPECT_FALSE(ServerInterface::instance().loggedIn());
    }
    void openTheMenu() {
        ASSERT_TRUE(on<MapScreen>());
        ASSERT_TRUE(h->tapNamed("menuButton"));
        h->frames(40);
    }

    // The career's first song published from the studio's list. A second
    // player, registered on the title like the first, finds it under the
    // newest, plays it with every note, rates it, submits the score and leads
    // its leaderboard; a network run costs, pays and changes nothing of the
    // profile and lets no day pass. The career's player, back, sees the rating.
    void theSongNetwork() {
        const PlayerData::Json song = PlayerData::instance().songList().at(0);
        const int id = song.at("id").get<int>();
        visit(STUDIO);
        ASSERT_TRUE(on<SongSelectionScreen>());
        h->frames(60);
        EXPECT_FALSE(PlayerData::instance().isSongPublished(id));
        publishFromList(*h, id);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(PlayerData::instance().isSongPublished(id));
        h->screenshot("studio-published");
        leaveTheList();
        if (HasFatalFailure()) return;
        checkProfile();

        const auto career = account;
        openTheMenu();
        toTheTitle();
        if (HasFatalFailure()) return;
        {
            std::lock_guard lock(accountMutex);
            account = {};
        }
        registerWith(LISTENER, "listener-");
        if (HasFatalFailure()) return;
        ASSERT_NE(account.first, career.first);
        submitLogin(LISTENER_NAME);
        if (HasFatalFailure()) return;
        Expected listener;  // a new profile's
        checkProfile(listener);
        visit(networkPlace());
        auto browser = readyBrowser(*h);
        ASSERT_TRUE(browser);
        ASSERT_EQ(browser->rowsShown(), 1) << "the career's song is the one published";
        EXPECT_EQ(browser->rows()[0]->titleField()->text(), song.at("name").get<std::string>());
        EXPECT_EQ(browser->rows()[0]->authorField()->text(),
                  Localization::getTranslation(NetworkSelection::LOC_CREATED) + " " + career.first);
        EXPECT_EQ(browser->rows()[0]->litStars(), 0);
        h->screenshot("network-newest");
        ASSERT_TRUE(h->tapNamed("song0"));
        h->frames(10);
        ASSERT_TRUE(h->tapNamed(NetworkSelectionScreen::ART.perform));
        ASSERT_TRUE(waitFor([&] { return on<GameScreen>() != nullptr; }));  // downloaded
        ASSERT_TRUE(h->waitForSwitch());
        auto game = on<GameScreen>();
        ASSERT_TRUE(game);
        EXPECT_EQ(game->request().mode, PerformanceRequest::Mode::Network);
        const int type =
            SoundReference::instance().getSoundDataByID(song.at("array").at(0).at("id").get<int>())->instrumentID;
        const auto chart = chartOf(song, type);
        playPublished(*h, *game, type, chart, "network-");
        if (HasFatalFailure()) return;
        EXPECT_EQ(game->tracker().getScoreCount(ScoreReference::PERFECT), static_cast<int>(chart.size()));
        EXPECT_EQ(game->tracker().getFinalPercentage(), 100);
        h->frames(220);  // the count-up and the badge
        auto* panel = dynamic_cast<NetworkResolution*>(game->results());
        ASSERT_TRUE(panel) << "a published song ends on the network panel";
        EXPECT_EQ(panel->lastRank(), 0);
        h->screenshot("network-result");
        checkProfile(listener);
        rateSubmitAndLead(*h, *panel, 4, account.first, game->tracker().getFinalScore(), "network-");
        if (HasFatalFailure()) return;
        checkProfile(listener);
        ASSERT_TRUE(readyBrowser(*h));
        ASSERT_TRUE(h->tapNamed(NetworkSelectionScreen::ART.exit));
        backOnTheMap();
        checkProfile(listener);

        openTheMenu();
        toTheTitle();
        if (HasFatalFailure()) return;
        account = career;
        openLogin();
        submitLogin();
        if (HasFatalFailure()) return;
        checkProfile();
        EXPECT_TRUE(PlayerData::instance().isSongPublished(id));
        visit(networkPlace());
        browser = readyBrowser(*h);
        ASSERT_TRUE(browser);
        ASSERT_EQ(browser->rowsShown(), 1);
        EXPECT_EQ(browser->rows()[0]->litStars(), 4) << "the second player's rating";
        h->screenshot("network-rated");
        ASSERT_TRUE(h->tapNamed(NetworkSelectionScreen::ART.exit));
        backOnTheMap();
    }

    // The map's menu: upload, switch user, the same player back, download.
    void uploadSwitchAndDownload() {
        openTheMenu();
        h->screenshot("menu");
        ASSERT_TRUE(h->tapNamed("upload"));
        const std::string uploadQuestion = answerable();
        h->screenshot("upload-question");
        answer(popUp().yesButton());
        const std::string up = Localization::getTranslation(MapMenuPopUp::TEXT.upprogress);
        ASSERT_TRUE(waitFor([&] {
            return popUp().isOpen() && popUp().displayText()->text() != up && popUp().displayText()->text() != uploadQuestion;
        }));
        EXPECT_EQ(answerable(), Localization::getTranslation(MapMenuPopUp::TEXT.upsuccess));
        answer(popUp().okButton());
        toTheTitle();
        if (HasFatalFailure()) return;
        // The summary the switch sent, signed with the session that ended.
        ASSERT_TRUE(waitFor([&] { return !server->representation(account.first).empty(); }));
        const auto summary = server->representation(account.first);
        EXPECT_EQ(summary.at(0), expected.cash);
        EXPECT_EQ(summary.at(1), expected.deposit);

        openLogin();
        submitLogin();
        if (HasFatalFailure()) return;
        checkProfile();
        ASSERT_TRUE(h->tapNamed("menuButton"));
        h->frames(40);
        ASSERT_TRUE(h->tapNamed("download"));
        const std::string downloadQuestion = answerable();
        answer(popUp().yesButton());
        const std::string down = Localization::getTranslation(MapMenuPopUp::TEXT.downprogress);
        ASSERT_TRUE(waitFor([&] {
            return popUp().isOpen() && popUp().displayText()->text() != down &&
                   popUp().displayText()->text() != downloadQuestion;
        }));
        const std::string question = answerable();
        EXPECT_NE(question.find(account.first), std::string::npos) << question;
        h->screenshot("download-question");
        answer(popUp().yesButton());
        backOnTheMap();
        h->screenshot("map-after-download");
    }

    std::filesystem::path dir;
    std::unique_ptr<testserver::GameServer> server;
    std::unique_ptr<Harness> h;
    std::mutex accountMutex;
    std::pair<std::string, std::string> account;  // name, password
    int boughtKit = -1, boughtItem = -1;
    std::map<int, std::vector<uint32_t>> drummers;  // the drummer's picture on each kit played
    Expected expected;
    Assignments assignments;
};

// The career in the order a new player meets it.
const Career::Step Career::STEPS[] = {
    {"register an account", &Career::registerAnAccount},
    {"log in and reach the map", &Career::logInAndReachTheMap},
    {"the diner with every note", &Career::dinerWithEveryNote},
    {"the cafe with every note", &Career::cafeWithEveryNote},
    {"the cafe with a run of misses", &Career::cafeWithARunOfMisses},
    {"train Kesh and watch the cutscene", &Career::trainKeshAndWatch},
    {"buy a drum kit", &Career::buyADrumKit},
    {"equip the kit", &Career::equipTheKit},
    {"buy a consumable", &Career::buyAConsumable},
    {"use the item", &Career::useTheItem},
    {"a song of the mixer", &Career::aSongOfTheMixer},
    {"an album", &Career::anAlbum},
    {"deposit and earn interest", &Career::depositAndEarnInterest},
    {"the song network", &Career::theSongNetwork},
    {"upload, switch user, log in, download", &Career::uploadSwitchAndDownload},
};

TEST_F(Career, ANewPlayerPlaysThroughTheTown) {
    ASSERT_TRUE(h->waitForSwitch());
    for (const Step& step : STEPS) {
        SCOPED_TRACE(step.name);
        (this->*step.run)();
        if (HasFatalFailure()) return;
        if (!on<MapScreen>()) continue;
        // The server's answers to the completed assignments have come back.
        EXPECT_TRUE(waitFor([&] { return AssignmentManager::instance().assignmentCount == assignments.completed(); }))
            << "the game counts " << AssignmentManager::instance().assignmentCount << ", the server "
            << server->assignmentCount(account.first) << ", the model " << assignments.completed();
        checkProfile();
    }
    EXPECT_GE(h->screensVisited(), 20);
}

}  // namespace
}  // namespace zandrel::e2e

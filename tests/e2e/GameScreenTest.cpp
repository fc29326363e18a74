// The performance screen driven like a player: a guest at the diner performs
// its franchise song, every note tapped at its chart time (by touch on the
// lanes' zones or by the keys) or none at all; practice of an own song
// through the instrument picker; pause, resume, restart and exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Harness.hpp"
#include "items/ItemHandler.hpp"
#include "items/ItemReference.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/KeyboardUtil.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/tween/Tween.hpp"
#include "quorvengine/Localization.hpp"
#include "score/ScoreReference.hpp"
#include "screens/Notification.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameMenuPopUp.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/GameScreenLinks.hpp"
#include "screens/game/InstrumentSelection.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/SharedText.hpp"
#include "quorvengine/Localization.hpp"
#include "MapWalk.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::BackgroundReference;
using zandrel::GameScreen;
using zandrel::GameScreenLinks;
using zandrel::PerformanceRequest;
using zandrel::PlayerData;
using zandrel::ResolutionDisplay;
using zandrel::ScoreReference;
using zandrel::e2e::Harness;

namespace {

// Where a way back leads in these tests: a screen that only records its data.
class Destination : public zandrel::IScreen {
public:
    explicit Destination(std::string kind) : kind(std::move(kind)) {}
    // The data are stored before ready() is called, so they can be read as soon as the switch goes
    // on. Calling ready() inside init means a switch to this screen never waits for loading.
    void init(std::function<void()> ready, const zandrel::ScreenData& d) override {
        data = d;
        ready();
    }
    void show(rt::Container&) override {}
    void pause() override {}
    void resume() override {}
    void remove() override {}
    std::string kind;
    zandrel::ScreenData data;
};

// How play() presses the notes. None still steps the run to its end but presses nothing, so the
// whole chart goes by untouched.
enum class Input { Touch, Keys, None };

// The stage size a test runs at, handed to the Harness in SetUp and turned into the test's name
// suffix by sizeName.
struct Size {
    int width, height;
};

// Fixture of the tests below. GoogleTest builds a new Gig object for each test and size, so
// destination starts out null, while the singletons it touches (PlayerData, GameScreenLinks,
// PopUpHandler) outlive it and have to be put in order by SetUp and TearDown.
class Gig : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override {
        const Size s = GetParam();
        // A data directory (and screenshot prefix) per test: CTest runs them side by side.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A parameterised test's name ends in a slash and the size, e.g.
        // "PauseBeforeTheScreenIsShownDoesNothing/960x640". Cutting at the slash gives
        // "gig-PauseBeforeTheScreenIsShownDoesNothing", which is a single path component.
        name = "gig-" + name.substr(0, name.find('/'));
        h = std::make_unique<Harness>(Harness::Options{s.width, s.height, "", name});
        // A failed ASSERT here makes GoogleTest skip the test body; TearDown still runs, so it has
        // to cope with a SetUp that stopped at this point.
        ASSERT_TRUE(h->waitForSwitch());
        PlayerData& p = PlayerData::instance();
        // PlayerData is shared by the tests of a process, so cash, fame, day and items are brought
        // back to a guest's start. Tests that compare fame with 0 rely on this.
        p.setCatalogue(zandrel::ProfileCatalogue::defaults());
        p.initGuest();
        p.resetData();
        // The area is static state too and is set before the song list is read. The song's id is
        // then kept in the fixture, so dinerSong() gives the same song even after a run has
        // changed the area.
        BackgroundReference::currentArea = BackgroundReference::DINER;
        dinerSongId = BackgroundReference::getTallimoSongs().at(0);
        GameScreenLinks& links = GameScreenLinks::instance();
        // The four ways out of the screen lead to a recording Destination. The lambdas hold this
        // fixture's address, so they must not outlive it.
        links.map = [this] { return record("map"); };
        links.songList = [this] { return record("songList"); };
        links.mixer = [this] { return record("mixer"); };
        links.networkSelection = [this] { return record("network"); };
    }
    void TearDown() override {
        // The links live on in a singleton and would otherwise call into a destroyed fixture.
        GameScreenLinks& links = GameScreenLinks::instance();
        links.map = links.songList = links.mixer = links.networkSelection = nullptr;
        // The next size builds its own message box.
        zandrel::PopUpHandler::removeIfBuilt();
        // The harness goes last, after the message box that was built on its stage.
        h.reset();
    }
    // The new Destination is shared by the fixture and the screen switcher, so a test can read its
    // kind and data whatever the switcher does with it. A later way out replaces the earlier
    // record.
    zandrel::IScreenPtr record(const std::string& kind) {
        auto d = std::make_shared<Destination>(kind);
        destination = d;
        return d;
    }

    // The id must be a known one, as the pointer from the lookup is dereferenced unchecked. The
    // reference is to the catalogue's own entry, not a copy.
    const zandrel::SoundData& dinerSong() const {
        return *zandrel::SoundReference::instance().getSoundDataByID(dinerSongId);
    }
    // Builds the request for the diner's franchise song in the given mode. The chart goes in as an
    // array of st and ch pairs taken from dinerSong(), the same list play() taps from, so chart
    // and taps can't drift apart.
    zandrel::ScreenData franchiseRequest(PerformanceRequest::Mode mode) const {
        const zandrel::SoundData& song = dinerSong();
        PerformanceRequest r;
        r.mode = mode;
        r.franchise = true;
        r.name = song.name;
        zandrel::ScreenData beats = zandrel::ScreenData::array();
        for (const auto& e : song.beatList) beats.push_back({{"st", e.st}, {"ch", e.ch}});
        r.song = {{"tallimo", true}, {"name", song.name}, {"beatList", beats}, {"songClass", song.soundClass}};
        return zandrel::ScreenRequests::encode(r);
    }
    // Puts a new GameScreen through the real transition and returns once the switch is done. By
    // then the song time has moved on from the start of the count-in.
    std::shared_ptr<GameScreen> open(const zandrel::ScreenData& request) {
        auto screen = std::make_shared<GameScreen>();
        zandrel::TransitionScreen::instance().loadNextScreen(screen, request);
        // An EXPECT, since GoogleTest's ASSERT macros return without a value and can't be used in
        // a function that returns one.
        EXPECT_TRUE(h->waitForSwitch());
        return screen;
    }
    std::string shot(const std::string& label) { return h->screenshot(label); }

    // Frames of 16 ms, with one landing exactly on each note's st, where the
    // note's lane is pressed (and released on the next frame).
    void play(GameScreen& screen, Input input, const std::function<void(int64_t)>& atFrame = nullptr,
              size_t tapLimit = SIZE_MAX) {
        // The chart is the diner song's, whatever the screen plays, so presses make sense only for
        // a run of that song. Notes must be in ascending st, and with presses wanted the first one
        // must still lie ahead, because a note is pressed only on the frame whose song time equals
        // its st.
        const auto& chart = dinerSong().beatList;
        rt::InputRouter& in = h->app().input();
        size_t next = 0;
        // Presses made on the last frame, to be released after the next step.
        std::vector<std::pair<int, int64_t>> held;  // lane, finger
        // A new finger id for each press keeps the notes of a chord apart as separate touches.
        int64_t finger = 1;
        while (screen.state() == GameScreen::State::Running) {
            int64_t step = 16;
            const int64_t t = screen.songTime();
            const bool tapping = input != Input::None && next < std::min(chart.size(), tapLimit);
            // Shortens the frame so that it ends on the note. With the song at 992 and the next
            // note at 1000, the step is 8 instead of 16; with the note at 1020 the step stays 16
            // and the following frame, from 1008, takes 12.
            if (tapping && chart[next].st - t < step) step = chart[next].st - t;
            h->step(std::max<int64_t>(step, 0));
            // Releases come after the step, so a lane has been down for one frame, and before the
            // new presses, so that two notes in a row on one lane give two separate presses.
            for (auto [lane, f] : held) {
                const rt::Point c = zoneCentre(lane);
                if (input == Input::Touch)
                    in.fingerUp(f, c.x, c.y);
                else
                    in.keyUp(GameScreen::LANE_KEYS[static_cast<size_t>(lane - 1)], 0);
            }
            held.clear();
            // The callback runs before this frame's presses. What a press changes is therefore
            // seen by it one frame later at the earliest.
            if (atFrame) atFrame(screen.songTime());
            // A loop rather than a single check, because notes of a chord share one st. The state
            // is asked again for each note, since a press may itself bring the run to an end. With
            // a tapLimit of 25, notes 0 to 24 are pressed and the rest go by.
            while (input != Input::None && next < std::min(chart.size(), tapLimit) && chart[next].st == screen.songTime() &&
                   screen.state() == GameScreen::State::Running) {
                const int lane = chart[next++].ch;
                if (input == Input::Touch) {
                    const rt::Point c = zoneCentre(lane);
                    in.fingerDown(finger, c.x, c.y);
                } else {
                    // Lanes count from 1 and LANE_KEYS from 0, so lane 3 uses the key at index 2.
                    in.keyDown(GameScreen::LANE_KEYS[static_cast<size_t>(lane - 1)], 0);
                }
                held.emplace_back(lane, finger++);
            }
        }
    }
    // A point that is in the middle of the lane's zone across but three quarters of the way down:
    // a zone at y 400 with height 200 gives y 550. The bounds are read from the stage on each
    // call, so nothing here depends on the stage size.
    rt::Point zoneCentre(int lane) const {
        auto zone = h->app().stage().descendantByName(std::string(GameScreen::NAME.tap) + std::to_string(lane));
        const rt::Rect r = zone->getBounds(nullptr);
        return {r.x + r.width / 2, r.y + r.height * 0.75};
    }

    // Whether the usage log holds an event of exactly these values.
    static bool logged(const std::string& category, const std::string& action, const std::string& label = "") {
        // If the log has not been written yet the stream fails to open, the loop ends at once and
        // the answer is false.
        std::ifstream log(rt::Settings::current().dataDir + "/analytics.jsonl");
        std::string line;
        while (std::getline(log, line)) {
            // With exceptions turned off, a line that is not valid JSON gives a discarded value,
            // which is_object() turns away, so a half-written line is passed over instead of
            // ending the test.
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_object() && e.value("category", "") == category && e.value("action", "") == action &&
                e.value("label", "") == label)
                return true;
        }
        return false;
    }

    std::unique_ptr<Harness> h;
    // Null until a link is first followed; tests assert it before reading kind or data.
    std::shared_ptr<Destination> destination;
    int dinerSongId = 0;  // a network run moves the current area to the network stage
};

// Plays the same gig twice in one fixture, by touch and by keys, and expects equal results from
// both. The checks run from the tracker's counts through the panel's pay to the player's cash,
// fame and day.
TEST_P(Gig, EveryNoteTappedOnTimeIsPerfectAndThePanelPaysAsTheFormulaSays) {
    for (Input input : {Input::Touch, Input::Keys}) {
        SCOPED_TRACE(input == Input::Touch ? "touch" : "keys");
        PlayerData& p = PlayerData::instance();
        // The first pass leaves cash, fame and a day behind, so the second needs its own reset.
        // Without it the fame check of 0.15 would see the gain of both gigs.
        p.resetData();
        const int64_t cash = p.cash();
        const int day = p.currentDay();
        auto screen = open(franchiseRequest(PerformanceRequest::Mode::Gig));
        ASSERT_EQ(screen->state(), GameScreen::State::Running);
        // The switcher's circle opens over the first second of the count-in.
        EXPECT_LE(screen->songTime(), -2000) << "the count-in runs first";
        if (input == Input::Touch) {
            h->frames(20);  // "2" of the count-in
            shot("count-in");
        }
        bool shotPlaying = false;
        play(*screen, input, [&](int64_t t) {
            // Takes one picture, on the first frame past 12000 of song time. The flag is set from
            // the returned string, so an empty result is tried again on the next frame.
            if (!shotPlaying && t > 12000 && input == Input::Touch) {
                shotPlaying = shot("playing").size() > 0;
            }
        });
        const auto& t = screen->tracker();
        const int notes = static_cast<int>(dinerSong().beatList.size());
        EXPECT_EQ(t.getScoreCount(ScoreReference::PERFECT), notes);
        EXPECT_EQ(t.getHighestComboCount(), notes);
        EXPECT_EQ(t.getFinalPercentage(), 100);
        // results() gives the general panel type. The cast is null if the gig ended on another
        // kind of panel or on none, which the ASSERT below reports.
        auto* panel = dynamic_cast<ResolutionDisplay*>(screen->results());
        ASSERT_TRUE(panel);
        // The expected pay comes from the game's own formula, fed with a percentage of 100 and the
        // full note count. The check that it exceeds 20 keeps the comparison from passing on two
        // zeros.
        const int64_t expected = ResolutionDisplay::pay(0, 100, notes, t.getFinalScore());
        EXPECT_EQ(panel->lastPay(), expected);
        EXPECT_GT(expected, 20);
        // The cash is already in when the results open; Exit has not been tapped yet.
        EXPECT_EQ(p.cash(), cash + expected);
        EXPECT_NEAR(p.fame(), 0.15, 1e-12);
        // Frames are 16 ms, so this gives the panel 3.2 seconds before the picture and the tap on
        // Exit.
        h->frames(200);
        if (input == Input::Touch) shot("results-all-perfect");
        ASSERT_TRUE(h->tapNamed(ResolutionDisplay::EXIT_BUTTON.name));
        ASSERT_TRUE(h->waitForSwitch());
        ASSERT_TRUE(destination);
        EXPECT_EQ(destination->kind, "map");
        EXPECT_EQ(destination->data, true) << "the map with the day banner";
        EXPECT_EQ(p.currentDay(), day + 1);
    }
}

// A gig whose end the store refuses: the panel tells it over the results,
// Exit asks the store again and leaves once the end is stored, the day
// passing once.
TEST_P(Gig, AnUnstoredGigEndIsToldAndExitWaitsForTheStore) {
    PlayerData& p = PlayerData::instance();
    p.resetData();
    const int64_t cash = p.cash();
    const int day = p.currentDay();
    auto screen = open(franchiseRequest(PerformanceRequest::Mode::Gig));
    // Refused only after the screen is open, so that opening it is not affected and the end of the
    // gig is the write that fails.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    play(*screen, Input::Keys);
    h->frames(200);
    auto& popUp = zandrel::PopUpHandler::instance();
    ASSERT_TRUE(popUp.isOpen());
    EXPECT_EQ(popUp.displayText()->text(), zandrel::Localization::getTranslation(zandrel::SharedText::UNSAVED));
    // Neither the cash nor the day may move in memory while the store refuses, although the panel
    // already knows the pay.
    EXPECT_EQ(p.cash(), cash);
    EXPECT_EQ(p.currentDay(), day);
    shot("results-unsaved");
    zandrel::e2e::tapOk(*h);
    ASSERT_TRUE(h->tapNamed(ResolutionDisplay::EXIT_BUTTON.name));
    // A fixed wait instead of waitForSwitch(), because no switch is expected here.
    h->frames(60);
    EXPECT_TRUE(popUp.isOpen()) << "told again; the panel stays";
    EXPECT_EQ(zandrel::TransitionScreen::instance().currentScreen(), screen);
    zandrel::e2e::tapOk(*h);
    auto* panel = dynamic_cast<ResolutionDisplay*>(screen->results());
    ASSERT_TRUE(panel);
    // Read while the panel is still there. The pay survives the refused attempts unchanged and is
    // what the successful Exit must add, once: two refusals before it must not turn cash + pay
    // into more.
    const int64_t pay = panel->lastPay();
    EXPECT_GT(pay, 0);
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    ASSERT_TRUE(h->tapNamed(ResolutionDisplay::EXIT_BUTTON.name));
    ASSERT_TRUE(h->waitForSwitch());
    EXPECT_EQ(p.cash(), cash + pay);
    EXPECT_EQ(p.currentDay(), day + 1);
}

TEST_P(Gig, EveryNoteMissedPaysNothingAndLosesNoFameBelowZero) {
    PlayerData& p = PlayerData::instance();
    const int64_t cash = p.cash();
    auto screen = open(franchiseRequest(PerformanceRequest::Mode::Gig));
    play(*screen, Input::None);
    // A reference to the screen's tracker, not a snapshot, so the check after the late
    // scoreCallback sees the tracker as it is then.
    const auto& t = screen->tracker();
    EXPECT_EQ(t.getScoreCount(ScoreReference::MISS), static_cast<int>(dinerSong().beatList.size()));
    EXPECT_EQ(t.getFinalPercentage(), 0);
    auto* panel = dynamic_cast<ResolutionDisplay*>(screen->results());
    EXPECT_EQ(panel->lastPay(), 0);
    EXPECT_EQ(p.cash(), cash);
    // SetUp starts the player at fame 0, so the loss for a bad gig has nothing to take and must
    // stop at zero.
    EXPECT_EQ(p.fame(), 0);
    EXPECT_TRUE(logged("gameScreen", "local", "diner"));
    // A note reporting itself once the results are open changes nothing.
    screen->scoreCallback(0, 0, 0);
    EXPECT_EQ(t.getScoreCount(ScoreReference::PERFECT), 0);
    EXPECT_EQ(panel->lastPay(), 0);
    h->frames(200);
    shot("results-all-missed");
}

// Leaving a gig midway when the store refuses: the fame and the day stay,
// the player is told and gets the menu back; with the store free it leaves.
TEST_P(Gig, LeavingMidwayUnstoredIsToldAndTheMenuComesBack) {
    PlayerData& p = PlayerData::instance();
    // Fame of 1 leaves room for the loss to show: leaving midway costs 0.1 at the diner, so 0.9 is
    // expected at the end and exactly 1 while the store refuses.
    ASSERT_TRUE(p.setFame(1));
    const int day = p.currentDay();
    auto screen = open(franchiseRequest(PerformanceRequest::Mode::Gig));
    h->frames(300);
    ASSERT_TRUE(h->tapNamed(GameScreen::NAME.pause));
    h->frames(40);
    ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::EXIT)));
    h->frames(60);
    auto& popUp = zandrel::PopUpHandler::instance();
    // The refusal covers just the answer to the question. It is lifted before the checks below, so
    // a failing one does not leave the store refusing.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    // The buttons of the box are tapped by position: the button's own origin, turned into stage
    // coordinates.
    h->tap(popUp.yesButton()->localToGlobal({0, 0}));
    h->frames(60);
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    ASSERT_TRUE(popUp.isOpen());
    EXPECT_EQ(popUp.displayText()->text(), zandrel::Localization::getTranslation(zandrel::SharedText::UNSAVED));
    EXPECT_EQ(p.fame(), 1);
    EXPECT_EQ(p.currentDay(), day);
    zandrel::e2e::tapOk(*h);
    EXPECT_EQ(screen->state(), GameScreen::State::Stopped) << "the menu is back";
    ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::EXIT)));
    h->frames(60);
    h->tap(popUp.yesButton()->localToGlobal({0, 0}));
    ASSERT_TRUE(h->waitForSwitch());
    EXPECT_NEAR(p.fame(), 0.9, 1e-12);
    EXPECT_EQ(p.currentDay(), day + 1) << "one day, with the fame, in one save";
}

TEST_P(Gig, PauseResumeKeepsTheSongTimeAndExitAsksBeforeFameIsLost) {
    PlayerData& p = PlayerData::instance();
    // Chosen below the diner's loss of 0.1, so that a plain subtraction would give -0.05 and the
    // limit at zero is put to the test.
    p.setFame(0.05);
    const int day = p.currentDay();
    auto screen = open(franchiseRequest(PerformanceRequest::Mode::Gig));
    h->frames(300);  // into the song
    // Held lanes show their lights until released.
    rt::InputRouter& in = h->app().input();
    // Z and C are the keys of lanes 1 and 3. Holding both shows that lanes are tracked separately.
    in.keyDown(zandrel::KeyboardUtil::KEY_Z, 0);
    in.keyDown(zandrel::KeyboardUtil::KEY_C, 0);
    EXPECT_TRUE(screen->isLanePressed(1));
    EXPECT_TRUE(screen->isLanePressed(3));
    shot("lanes-pressed");
    in.keyUp(zandrel::KeyboardUtil::KEY_Z, 0);
    in.keyUp(zandrel::KeyboardUtil::KEY_C, 0);
    EXPECT_FALSE(screen->isLanePressed(1));
    const int64_t before = screen->songTime();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(h->tapNamed(GameScreen::NAME.pause));
    EXPECT_EQ(screen->state(), GameScreen::State::Stopped);
    h->frames(40);
    EXPECT_FALSE(screen->menu()->button(zandrel::GameMenuPopUp::RESTART)->isActive()) << "no retry item equipped in a gig";
    shot("pause-menu");
    // Ten seconds in the menu do not move the song on.
    h->frames(625);
    // The 625 frames before this are 10 seconds. Had the song run on in the menu, the difference
    // checked below would be over 10000; with the song held it comes only from the 40 frames after
    // the tap, at most 640 ms.
    ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::RESUME)));
    h->frames(40);
    EXPECT_EQ(screen->state(), GameScreen::State::Running);
    EXPECT_LT(screen->songTime() - before, 1000);
    EXPECT_GT(screen->songTime(), before);
    // The application going to the background pauses the run.
    screen->pause();
    EXPECT_EQ(screen->state(), GameScreen::State::Stopped);
    h->frames(40);
    ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::EXIT)));
    h->frames(60);
    // One message box serves both questions, so this reference stays good for the No and for the
    // later Yes.
    auto& question = zandrel::PopUpHandler::instance();
    ASSERT_TRUE(question.isOpen());
    shot("quit-question");
    // No brings the menu back; Exit again and Yes leaves without the base fame.
    rt::Point no = question.noButton()->localToGlobal({0, 0});
    h->tap(no);
    h->frames(60);
    // No must not resume the song: the run stays stopped and the menu can be used again.
    EXPECT_EQ(screen->state(), GameScreen::State::Stopped);
    ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::EXIT)));
    h->frames(60);
    rt::Point yes = question.yesButton()->localToGlobal({0, 0});
    h->tap(yes);
    ASSERT_TRUE(h->waitForSwitch());
    ASSERT_TRUE(destination);
    EXPECT_EQ(p.fame(), 0) << "0.05 less the diner's 0.1 stays at 0";
    EXPECT_EQ(p.currentDay(), day + 1);
    EXPECT_EQ(destination->kind, "map");
}

TEST_P(Gig, PracticeOfAnOwnSongStartsThroughThePickerAndRetriesFreely) {
    // Bass-guitar and drum loops only: just those two pictures can be picked.
    const auto& sounds = zandrel::SoundReference::instance();
    int bass = -1, drums = -1;
    // Looks through the sounds for the first bass loop (instrument 1) and the first drum loop
    // (instrument 4), and stops once it has both. Ids without data and loops without beats are
    // passed over, as there would be nothing to play on them.
    for (int id = 0; id < 94 && (bass < 0 || drums < 0); ++id) {
        const zandrel::SoundData* s = sounds.getSoundDataByID(id);
        if (!s || s->beatList.empty()) continue;
        if (s->instrumentID == 1 && bass < 0) bass = id;
        if (s->instrumentID == 4 && drums < 0) drums = id;
    }
    ASSERT_GE(bass, 0);
    ASSERT_GE(drums, 0);
    // Both loops start at 0, so the song lasts as long as the longer one: loops of 4000 and 8000
    // make a song of 8000.
    const int length = std::max(sounds.getSoundDataByID(bass)->length, sounds.getSoundDataByID(drums)->length);
    PerformanceRequest r;
    r.mode = PerformanceRequest::Mode::Practice;
    r.isVenue = false;
    r.name = "My first song";
    r.song = {{"name", r.name}, {"id", 3}, {"published", false}, {"length", length},
              {"array", {{{"id", bass}, {"st", 0}}, {{"id", drums}, {"st", 0}}}}};
    auto screen = open(zandrel::ScreenRequests::encode(r));
    // An own song can hold several instruments, so the screen stops at the picker before the run,
    // unlike the franchise song, which is Running as soon as it is open.
    ASSERT_EQ(screen->state(), GameScreen::State::Picking);
    auto* picker = screen->picker();
    ASSERT_TRUE(picker);
    for (int type = 0; type < 6; ++type) EXPECT_EQ(picker->isPickable(type), type == 1 || type == 4) << type;
    // Play stays off until an instrument has been picked.
    EXPECT_FALSE(picker->button(zandrel::InstrumentSelection::PLAY)->isActive());
    // Going to the background while the picker is up changes nothing.
    screen->pause();
    EXPECT_EQ(screen->state(), GameScreen::State::Picking);
    shot("picker");
    ASSERT_TRUE(h->tapNamed(std::string(zandrel::InstrumentSelection::NAME_PICTURE) + "0"));
    EXPECT_EQ(picker->selectedInstrument(), 0) << "a dimmed picture ignores clicks";
    ASSERT_TRUE(h->tapNamed(std::string(zandrel::InstrumentSelection::NAME_PICTURE) + "1"));
    ASSERT_TRUE(h->tapNamed(std::string(zandrel::InstrumentSelection::NAME_PICTURE) + "4"));
    // The second pick replaces the first; only one instrument is played.
    EXPECT_EQ(picker->selectedInstrument(), 4);
    ASSERT_TRUE(h->tapNamed(zandrel::InstrumentSelection::nameOf(zandrel::InstrumentSelection::PLAY)));
    h->frames(40);
    EXPECT_EQ(screen->state(), GameScreen::State::Running);
    EXPECT_FALSE(screen->picker());
    EXPECT_TRUE(logged("gameScreen", "practice"));
    EXPECT_TRUE(logged("gameScreen", "selectInstrument", "drums"));
    // Read before the run, since practice must leave it as it is even though the results panel is
    // shown.
    const int64_t cash = PlayerData::instance().cash();
    // No notes are pressed here. The run is left to end by itself, with 60000 as the limit of the
    // wait.
    h->runUntil([&] { return screen->state() != GameScreen::State::Running; }, 60000);
    h->frames(200);
    shot("results-practice");
    EXPECT_EQ(PlayerData::instance().cash(), cash);
    ASSERT_TRUE(h->tapNamed(ResolutionDisplay::RETRY_BUTTON.name));
    EXPECT_EQ(screen->state(), GameScreen::State::Running);
    // No frame has passed since the tap, so the new run is still at the very start of its
    // count-in.
    EXPECT_LE(screen->songTime(), -3000);
    // In practice Restart of the menu is always there (once the panel and its dimmer have gone).
    h->frames(60);
    ASSERT_TRUE(h->tapNamed(GameScreen::NAME.pause));
    h->frames(40);
    EXPECT_TRUE(screen->menu()->button(zandrel::GameMenuPopUp::RESTART)->isActive());
    ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::EXIT)));
    h->frames(40);  // the menu answers once it has shrunk away
    // In practice the menu's Exit leaves without a question, so the switch follows straight from
    // the tap.
    ASSERT_TRUE(h->waitForSwitch());
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->kind, "songList");
    EXPECT_EQ(destination->data, false);
}


TEST_P(Gig, ARetryItemOfTwoGrantsTwoRestartsAndEachClearsTheRescueState) {
    PlayerData& p = PlayerData::instance();
    constexpr int CUPCAKE = 6;  // RETRY, modifier 2
    // The counts in the table below hold only for a modifier of 2, so a change to the item data is
    // reported here first.
    ASSERT_EQ(zandrel::ItemReference::instance().getItemDataByID(CUPCAKE)->modifier, 2);
    p.obtainItem(CUPCAKE, 3);
    p.equipItem(CUPCAKE);
    std::vector<std::string> toasts;
    // The listener writes to a local vector and is taken off at the end of the test, before that
    // vector goes away.
    zandrel::Notification::setListener([&](const zandrel::DisplayableText& t) {
        std::string joined;
        for (const auto& piece : t.pieces()) joined += piece;
        toasts.push_back(joined);
    });
    auto screen = open(franchiseRequest(PerformanceRequest::Mode::Gig));
    auto& items = zandrel::ItemHandler::instance();
    struct Row {
        bool active;
        int unitsAfter, retriesAfter;
    };
    // One unit buys two restarts. The first takes the stock from 3 to 2 and leaves one restart,
    // the second uses that one and takes no unit. In the third round the button is off even though
    // 2 units are still owned, as the item's effect is used up for this gig.
    for (Row r : {Row{true, 2, 1}, Row{true, 2, 0}, Row{false, 2, 0}}) {
        h->frames(100);
        ASSERT_EQ(screen->state(), GameScreen::State::Running);
        items.saveUsed = true;  // as if a rescue item were in use in this run
        items.savesAvailable = 1;
        ASSERT_TRUE(h->tapNamed(GameScreen::NAME.pause));
        h->frames(40);
        EXPECT_EQ(screen->menu()->button(zandrel::GameMenuPopUp::RESTART)->isActive(), r.active);
        // The last row checks only the button; there is no restart to look at.
        if (!r.active) break;
        // Emptied just before the restart, so that the last toast found below was raised by it.
        toasts.clear();
        ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::RESTART)));
        h->frames(40);  // the menu answers once it has shrunk
        EXPECT_EQ(p.getItemCountById(CUPCAKE), r.unitsAfter);
        EXPECT_EQ(items.retriesAvailable, r.retriesAfter);
        EXPECT_FALSE(items.saveUsed);
        EXPECT_EQ(items.savesAvailable, 0);
        EXPECT_LT(screen->songTime(), -2800) << "a new run from its count-in";
        ASSERT_FALSE(toasts.empty());
        // The toast has to name the restarts that are left, 1 and then 0.
        EXPECT_NE(toasts.back().find(std::to_string(r.retriesAfter)), std::string::npos) << toasts.back();
    }
    zandrel::Notification::setListener(nullptr);
}

TEST_P(Gig, ARescueItemTurnsTheFirstMissIntoGoodAndCallOutsFollowTheStreak) {
    PlayerData& p = PlayerData::instance();
    constexpr int CHOCOLATE_MILK = 8;  // RESCUE, modifier 1
    p.obtainItem(CHOCOLATE_MILK, 1);
    p.equipItem(CHOCOLATE_MILK);
    auto screen = open(franchiseRequest(PerformanceRequest::Mode::Gig));
    std::vector<int> callOuts;
    int seen = -1;
    // The first 25 notes on time, then none: the call-outs of 5, 10 and 20, then misses.
    play(*screen, Input::Keys, [&](int64_t) {
        // Notes a call-out only when it differs from the last one seen. The list starting with 5
        // also shows that the screen reports -1 until the first call-out.
        if (screen->lastCallOut() != seen) callOuts.push_back(seen = screen->lastCallOut());
    }, 25);
    EXPECT_EQ(callOuts, (std::vector<int>{5, 10, 20}));
    const auto& t = screen->tracker();
    const int notes = static_cast<int>(dinerSong().beatList.size());
    EXPECT_EQ(t.getScoreCount(ScoreReference::PERFECT), 25);
    EXPECT_EQ(t.getScoreCount(ScoreReference::GOOD), 1) << "the first miss, rescued";
    // 25 notes hit and one rescued leave notes - 26 as misses. The rescued note counts towards the
    // streak, which is why the highest combo is 26 and not 25.
    EXPECT_EQ(t.getScoreCount(ScoreReference::MISS), notes - 26);
    EXPECT_EQ(t.getHighestComboCount(), 26);
    EXPECT_EQ(p.getItemCountById(CHOCOLATE_MILK), 0);
}

TEST_P(Gig, PauseBeforeTheScreenIsShownDoesNothing) {
    auto screen = std::make_shared<GameScreen>();
    bool ready = false;
    // init is called directly, without the transition, so the screen gets loaded but is never
    // shown. The first pause comes right after init, the second once ready has been reported.
    screen->init([&] { ready = true; }, franchiseRequest(PerformanceRequest::Mode::Gig));
    screen->pause();
    EXPECT_EQ(screen->state(), GameScreen::State::Built);
    h->runUntil([&] { return ready; });
    screen->pause();
    EXPECT_EQ(screen->state(), GameScreen::State::Built);
    // The menu's container has no parent, so neither pause put the menu on a stage.
    EXPECT_FALSE(screen->menu()->main()->parent());
    // No transition owns this screen, so the test has to remove it itself.
    screen->remove();
    h->frames(10);
}

// A network run's result panel as the network part of the game registers it: it records its use.
class NetworkPanel : public zandrel::ResultPanel {
public:
    // Kept outside the panel because the screen owns the panel and decides when it goes, while the
    // test still reads the counts afterwards. The two callbacks are stored so that a test can act
    // as the panel's buttons.
    struct Log {
        int64_t songId = -1;
        int rating = -1;
        int shows = 0;
        int removes = 0;
        std::function<void()> retry, exit;
    };
    explicit NetworkPanel(Log& log) : _log(log) {}
    void show(rt::Container&, const zandrel::ScoreTracker&) override { ++_log.shows; }
    void remove() override { ++_log.removes; }

private:
    // A reference, so the Log must outlive the panel.
    Log& _log;
};

TEST_P(Gig, ANetworkSongEndsOnItsOwnPanelAndLeavesForTheBrowser) {
    NetworkPanel::Log log;
    // The factory is called while the screen is being opened: songId and rating are checked right
    // after open(), before a note is played. It captures the local log.
    GameScreenLinks::instance().networkResolution = [&](std::function<void()> retry, std::function<void()> exit,
                                                        int64_t songId, int rating) {
        log.songId = songId;
        log.rating = rating;
        log.retry = std::move(retry);
        log.exit = std::move(exit);
        return std::make_unique<NetworkPanel>(log);
    };
    PlayerData& p = PlayerData::instance();
    constexpr int SQUARE_CANDY = 0;  // a score item, which a network run never uses
    p.obtainItem(SQUARE_CANDY, 1);
    p.equipItem(SQUARE_CANDY);
    auto request = franchiseRequest(PerformanceRequest::Mode::Network);
    request["id"] = 4711;
    // A rating with a fraction reaches the panel cut down to a whole number: 3.6 arrives as 3, not
    // rounded to 4.
    request["rating"] = 3.6;
    auto screen = open(request);
    EXPECT_EQ(log.songId, 4711);
    EXPECT_EQ(log.rating, 3);
    play(*screen, Input::Keys);
    EXPECT_EQ(log.shows, 1);
    EXPECT_EQ(p.getItemCountById(SQUARE_CANDY), 1);
    EXPECT_TRUE(logged("gameScreen", "network"));
    log.retry();  // the panel's Retry: a new run from the count-in
    EXPECT_EQ(screen->state(), GameScreen::State::Running);
    // The tracker starts afresh with the retry. Without that it would still hold the perfect notes
    // of the run just played.
    EXPECT_EQ(screen->tracker().getScoreCount(ScoreReference::PERFECT), 0);
    h->frames(20);
    ASSERT_TRUE(h->tapNamed(GameScreen::NAME.pause));
    h->frames(40);
    EXPECT_TRUE(screen->menu()->button(zandrel::GameMenuPopUp::RESTART)->isActive()) << "free outside gigs";
    const int day = p.currentDay();
    ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::EXIT)));
    h->frames(40);
    ASSERT_TRUE(h->waitForSwitch());
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->kind, "network");
    EXPECT_TRUE(destination->data.is_null());
    // A network run is not a gig, so leaving one midway costs no day.
    EXPECT_EQ(p.currentDay(), day);
    EXPECT_EQ(log.removes, 1);
    // TearDown does not clear this link, and the factory refers to a log that ends with this test.
    GameScreenLinks::instance().networkResolution = nullptr;
}

TEST_P(Gig, TheMixerGetsItsRequestBackAndAGigLeftAtThePickerStillCostsADay) {
    PerformanceRequest r;
    r.mode = PerformanceRequest::Mode::MixerPreview;
    r.modified = true;
    r.name = "Work in progress";
    r.song = {{"name", r.name}, {"id", 7}, {"published", false}, {"length", 4000},
              {"array", {{{"id", 39}, {"st", 0}}}}};
    // Kept as encoded, so that it can be compared as a whole with what the mixer gets back.
    const auto request = zandrel::ScreenRequests::encode(r);
    auto screen = open(request);
    ASSERT_EQ(screen->state(), GameScreen::State::Picking);
    ASSERT_TRUE(h->tapNamed(zandrel::InstrumentSelection::nameOf(zandrel::InstrumentSelection::EXIT)));
    ASSERT_TRUE(h->waitForSwitch());
    ASSERT_TRUE(destination);
    EXPECT_EQ(destination->kind, "mixer");
    EXPECT_EQ(destination->data, request) << "the whole request, modified flag included";

    PlayerData& p = PlayerData::instance();
    // Leaving at the picker must cost the day but no fame, unlike leaving during the song. The
    // fame of 1 is checked again at the end to show the difference.
    p.setFame(1);
    const int day = p.currentDay();
    // The same own song, now as a gig. It stops at the picker again, so Exit can be tapped before
    // a run has begun.
    r.mode = PerformanceRequest::Mode::Gig;
    screen = open(zandrel::ScreenRequests::encode(r));
    // A day the store refuses keeps the player at the picker, told.
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(true));
    ASSERT_TRUE(h->tapNamed(zandrel::InstrumentSelection::nameOf(zandrel::InstrumentSelection::EXIT)));
    h->frames(60);
    ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
    EXPECT_EQ(zandrel::PopUpHandler::instance().displayText()->text(),
              zandrel::Localization::getTranslation(zandrel::SharedText::UNSAVED));
    EXPECT_EQ(p.currentDay(), day);
    zandrel::e2e::tapOk(*h);
    EXPECT_EQ(zandrel::TransitionScreen::instance().currentScreen(), screen);
    ASSERT_TRUE(h->tapNamed(zandrel::InstrumentSelection::nameOf(zandrel::InstrumentSelection::EXIT)));
    ASSERT_TRUE(h->waitForSwitch());
    // destination still held the mixer's record from the first half, so the kind is what shows
    // that this exit led to the map.
    EXPECT_EQ(destination->kind, "map");
    EXPECT_EQ(p.currentDay(), day + 1);
    EXPECT_EQ(p.fame(), 1);
}

// Gives names such as "960x640". GoogleTest accepts only letters, digits and underscores in a
// parameter name, which the x between the numbers respects.
std::string sizeName(const ::testing::TestParamInfo<Size>& size) {
    return std::to_string(size.param.width) + "x" + std::to_string(size.param.height);
}
// The band, the lanes and the counts fill the gig's stage: a toast waits
// through the count-in, the song, the pause menu and the results, and comes
// in full once the gig is left.
TEST_P(Gig, AToastWaitsOutTheWholeGigAndComesInFullOnceItIsLeft) {
    using zandrel::Notification;
    auto screen = open(franchiseRequest(PerformanceRequest::Mode::Gig));
    // The achievement of a first venue song, as the switch announces it.
    Notification::addNotification({"vtStr021", "\n", "vtStr079", "\n", "vtStr362"});
    // A notice counts as shown only when its text exists and hangs on a parent; the null check
    // comes first because there may be no notice text yet.
    auto onShow = [] { return Notification::noticeText() && Notification::noticeText()->parent(); };
    h->frames(60);
    ASSERT_LT(screen->songTime(), 0);
    EXPECT_FALSE(onShow()) << "during the count-in";
    ASSERT_TRUE(h->runUntil([&] { return screen->songTime() > 0; }));
    h->frames(120);
    EXPECT_FALSE(onShow()) << "while the song plays";
    shot("playing-no-toast");
    ASSERT_TRUE(h->tapNamed(GameScreen::NAME.pause));
    h->frames(40);
    EXPECT_FALSE(onShow()) << "over the pause menu";
    ASSERT_TRUE(h->tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::RESUME)));
    ASSERT_TRUE(h->runUntil([&] { return screen->state() == GameScreen::State::Running; }));
    h->frames(60);
    EXPECT_FALSE(onShow()) << "once the menu has gone";
    // Safe to start in the middle of the song because nothing is pressed: with None the chart
    // position is never looked at and the frames stay at 16 ms.
    play(*screen, Input::None);
    h->frames(200);
    EXPECT_FALSE(onShow()) << "over the results";
    ASSERT_TRUE(h->tapNamed(ResolutionDisplay::EXIT_BUTTON.name));
    ASSERT_TRUE(h->waitForSwitch());
    ASSERT_TRUE(h->runUntil(onShow));
    // The notice joins several pieces, so only its beginning is compared with the translation of
    // the first one.
    EXPECT_EQ(Notification::noticeText()->text().substr(0, 5),
              zandrel::Localization::getTranslation("vtStr021").substr(0, 5));
    // Takes the notice off again so that it is not left showing for the next test.
    Notification::remove();
}

// Each test runs once per size, covering the shapes 3:2, 16:9 and 4:3.
INSTANTIATE_TEST_SUITE_P(Sizes, Gig, ::testing::Values(Size{960, 640}, Size{1280, 720}, Size{1024, 768}), sizeName);

}  // namespace

// The song list driven from the map: a guest at the diner chooses the
// franchise song and performs it; the studio lists the own songs and Edit
// opens one in the mixer. Screenshots of each state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "Harness.hpp"
#include "Roads.hpp"
#include "ToastPlace.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/mixer/MixerScreen.hpp"
#include "songs/SongData.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel::e2e {
namespace {


// The first loop with notes in its chart, for an own song that has something to play.
const SoundData* chartedLoop() {
    // Loops with a negative instrumentID are passed over along with those whose beatList is empty.
    // The result is null when no loop qualifies, which is why both callers assert it before they
    // read its id.
    for (const auto& s : SoundReference::instance().getSoundList())
        if (s.instrumentID >= 0 && !s.beatList.empty()) return &s;
    return nullptr;
}

// The screen size a parameterised run is played at. The width also goes into the harness name and
// the test's name, so it has to differ between sizes.
struct Size {
    int width, height;
};

// The pop-up keeps its art between games: each size builds its own.
class SongListVisit : public ::testing::TestWithParam<Size> {
protected:
    // Cleared before a test as well as after it, so that a pop-up left over from some other test
    // cannot bring art of another size into this one.
    void SetUp() override { PopUpHandler::removeIfBuilt(); }
    void TearDown() override { PopUpHandler::removeIfBuilt(); }
};

// Goes round the whole loop: map, list, performance, results, map. Cash is noted at the start and
// compared twice, once when the performance opens (unchanged) and once when it ends (raised by the
// pay alone).
TEST_P(SongListVisit, AGuestPerformsTheDinersSongFromTheMap) {
    const Size size = GetParam();
    Harness h({size.width, size.height, "", "songlist-" + std::to_string(size.width)});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& profile = freshGuest();
    const int64_t cash = profile.cash();
    // One own song, so that the list shows both kinds.
    const SoundData* loop = chartedLoop();
    ASSERT_TRUE(loop);
    // The smallest song that will do: a single loop placed at time 0. It is saved before the place
    // is opened, so that the list already has it when its rows are counted.
    ASSERT_TRUE(profile.saveSongData({{"name", "Garage Tune"}, {"id", 0}, {"published", false}, {"length", 8000},
                                      {"array", {{{"id", loop->id}, {"st", 0}}}}}));

    auto list = openPlace<SongSelectionScreen>(h, DINER);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->venueMode());
    EXPECT_EQ(BackgroundReference::currentArea, BackgroundReference::DINER);
    const std::vector<int> franchise = BackgroundReference::getTallimoSongs();
    // One franchise song plus the one saved above gives two rows. The franchise song comes first,
    // and the own song, id 0, follows it.
    ASSERT_EQ(franchise.size(), 1u);
    ASSERT_EQ(list->rows().size(), 2u);
    EXPECT_EQ(list->rows()[0]->id, franchise[0]);
    EXPECT_EQ(list->rows()[1]->id, 0);
    // The toast stands right of the rows, clear of them (their difficulty
    // column) and of the filters.
    std::vector<ClearPiece> pieces;
    // The pieces hold raw pointers to the rows and toggles. They are used at once, before a filter
    // is tapped and the list's rows change.
    for (const auto& row : list->rows()) pieces.emplace_back("row " + std::to_string(row->id), row.get());
    for (auto tag : {SongSelectionScreen::FILTER_ALL, SongSelectionScreen::FILTER_TALLIMO, SongSelectionScreen::FILTER_CREATED})
        pieces.emplace_back("filter " + std::to_string(tag), list->filterToggle(tag).get());
    expectToastClearOf(h, pieces);
    h.screenshot("venue");
    // 480 frames, so that the toast just checked has time to leave before the filters are tapped
    // and photographed.
    h.frames(60 * 8);
    ASSERT_TRUE(h.tapNamed("created"));
    h.frames(30);
    ASSERT_EQ(list->rows().size(), 1u);
    h.screenshot("venue-created");
    // Back to the full list first: the created filter has just left one row, the own song, so the
    // franchise song has no row to tap until this is undone.
    ASSERT_TRUE(h.tapNamed("all"));
    h.frames(30);
    ASSERT_TRUE(h.tapNamed(SongSelectionScreen::rowName(franchise[0])));
    h.frames(10);
    ASSERT_EQ(list->selection(), franchise[0]);
    h.screenshot("venue-chosen");

    ASSERT_TRUE(h.tapNamed(SongSelectionScreen::ART.perform));
    ASSERT_TRUE(h.waitForSwitch());
    auto game = std::dynamic_pointer_cast<GameScreen>(h.currentScreen());
    ASSERT_TRUE(game);
    const SoundData& song = *SoundReference::instance().getSoundDataByID(franchise[0]);
    // The request is what the list hands over to the game. Its fields are compared with the
    // sound's own data, so a wrong song or a truncated chart shows here, before anything is
    // played.
    EXPECT_EQ(game->request().mode, PerformanceRequest::Mode::Gig);
    EXPECT_TRUE(game->request().franchise);
    EXPECT_EQ(game->request().name, song.name);
    EXPECT_EQ(game->request().song["songClass"], song.soundClass);
    EXPECT_EQ(game->request().song["beatList"].size(), song.beatList.size());
    EXPECT_EQ(profile.cash(), cash) << "the diner costs nothing";

    // The whole song on the keys, each note on its own frame, then the results and the way back.
    const int day = profile.currentDay();
    // With missFrom and missTo both left at 0 no index falls in the range to let pass, so every
    // note is pressed. The call returns once the game is no longer Running, and only then are the
    // tracker and the results read.
    playOnTheKeys(h, *game, song.beatList);
    const auto& chart = song.beatList;
    // Each key goes down at the very song time of its note, so the count of PERFECT must equal the
    // chart's length; one late or lost note would break the equality.
    EXPECT_EQ(game->tracker().getScoreCount(ScoreReference::PERFECT), static_cast<int>(chart.size()));
    auto* panel = dynamic_cast<ResolutionDisplay*>(game->results());
    ASSERT_TRUE(panel);
    // The expected pay is worked out from the chart's length and the tracker's final score instead
    // of being a fixed sum, so the test still holds if the song's chart changes. The panel and the
    // profile must both agree with it.
    const int64_t pay = ResolutionDisplay::pay(0, 100, static_cast<int>(chart.size()), game->tracker().getFinalScore());
    EXPECT_EQ(panel->lastPay(), pay);
    EXPECT_EQ(profile.cash(), cash + pay);
    h.frames(200);
    h.screenshot("diner-results");
    ASSERT_TRUE(h.tapNamed(ResolutionDisplay::EXIT_BUTTON.name));
    ASSERT_TRUE(h.waitForSwitch());
    ASSERT_TRUE(std::dynamic_pointer_cast<MapScreen>(h.currentScreen()));
    EXPECT_EQ(profile.currentDay(), day + 1);
    EXPECT_TRUE(h.app().stage().descendantByName("cash"));
    h.frames(60);
    h.screenshot("map-after-the-diner");
}

// Nine songs make the list longer than its window, so that scrolling can be tested before one of
// the songs is opened.
TEST_P(SongListVisit, TheStudioListsOwnSongsAndEditOpensOneInTheMixer) {
    const Size size = GetParam();
    Harness h({size.width, size.height, "", "studio-" + std::to_string(size.width)});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& profile = freshGuest();
    const SoundData* loop = chartedLoop();
    ASSERT_TRUE(loop);
    // Ids run from 0 and names from 1: the last pass, i = 8, saves id 8 as "Song number 9" with
    // length 4000 + 8000 = 12000. The mixer checks at the end rely on this pairing.
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(profile.saveSongData({{"name", "Song number " + std::to_string(i + 1)}, {"id", i},
                                          {"published", false}, {"length", 4000 + 1000 * i},
                                          {"array", {{{"id", loop->id}, {"st", 0}}}}}));
    auto list = openPlace<SongSelectionScreen>(h, STUDIO);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->venueMode());
    // The tutorial is dismissed only if it is open, since its exit button could not be tapped
    // otherwise. It has to be gone before the rows are dragged and tapped.
    if (list->tutorial()->isOpen()) {
        h.screenshot("studio-tutorial");
        ASSERT_TRUE(h.tapNamed(Tutorial::EXIT_BUTTON.name));
        h.frames(60);
    }
    // Nine rows for nine saved songs: no franchise song is listed here, unlike in venue mode.
    ASSERT_EQ(list->rows().size(), 9u);
    h.screenshot("studio");
    // A drag up lifts the list at most until its last row reaches the middle.
    const GlobalUtil& g = GlobalUtil::instance();
    // The rows show between the screen's top and the bottom bar: none lies under the bar.
    const rt::Rect bar = h.app().stage().descendantByName(SongSelectionScreen::NAME.menu)->getBounds(nullptr);
    // The rows' parent carries the mask that cuts the list off. Its lower edge may touch the top
    // of the bar but not pass it.
    const auto& window = list->rows().front()->parent()->mask();
    ASSERT_TRUE(window);
    EXPECT_LE(window->getBounds(nullptr).bottom(), bar.y);
    // From 70% of the height up to the top edge, in 20 steps: on a screen 640 high the finger
    // travels from 448 to 0.
    h.drag({g.fullScreenWidth / 2.0, g.fullScreenHeight * 0.7}, {g.fullScreenWidth / 2.0, 0}, 20);
    h.frames(120);
    // Offsets are negative when the list is lifted, and scrollLimit() is the lowest one allowed.
    // After one drag the offset may lie anywhere from the limit up to, but not including, 0.
    EXPECT_LT(list->listOffset(), 0);
    EXPECT_GE(list->listOffset(), list->scrollLimit());
    h.drag({g.fullScreenWidth / 2.0, g.fullScreenHeight * 0.7}, {g.fullScreenWidth / 2.0, 0}, 20);
    h.frames(120);
    // Equality, not a range: a drag that asks for more than is left must stop exactly at the
    // limit.
    EXPECT_EQ(list->listOffset(), list->scrollLimit()) << "two drags reach the end";
    EXPECT_LE(list->rows().back()->getBounds(nullptr).bottom(), bar.y) << "at the end the last row shows whole";
    h.screenshot("studio-scrolled");
    // Tapped after the drags, because the list must be lifted for its last rows to be within
    // reach. Id 8 is the ninth song saved.
    ASSERT_TRUE(h.tapNamed(SongSelectionScreen::rowName(8)));
    h.frames(10);
    // Choosing a row is what makes Edit available; the same choice leaves Upload inactive for a
    // guest.
    EXPECT_TRUE(list->button(SongSelectionScreen::EDIT)->isActive());
    EXPECT_FALSE(list->button(SongSelectionScreen::UPLOAD)->isActive()) << "a guest is not logged in";
    h.screenshot("studio-chosen");
    ASSERT_TRUE(h.tapNamed(SongSelectionScreen::ART.edit));
    ASSERT_TRUE(h.waitForSwitch());
    auto mixer = std::dynamic_pointer_cast<MixerScreen>(h.currentScreen());
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->song()->id, 8);
    EXPECT_EQ(mixer->song()->name, "Song number 9");
    // The one loop in the saved array must come back as one sample, which shows that the song's
    // contents were loaded and not just its name.
    EXPECT_EQ(mixer->samples().size(), 1u);
    h.frames(60);
    h.screenshot("studio-edit");
}

// Leaves the list with a filter set and a row chosen, then checks what survives the round trip:
// the venue mode and the area do, the filter and the selection do not.
TEST_P(SongListVisit, PracticeComesBackToTheListInItsMode) {
    const Size size = GetParam();
    Harness h({size.width, size.height, "", "practice-" + std::to_string(size.width)});
    ASSERT_TRUE(h.waitForSwitch());
    PlayerData& profile = freshGuest();
    profile.setFame(5);
    const int64_t cash = profile.cash();
    // The place's index on the map, as openPlace takes it. It is not the same constant as
    // BackgroundReference::ARENA, which the area is compared with at the end.
    constexpr size_t ARENA = 4;
    auto list = openPlace<SongSelectionScreen>(h, ARENA);
    ASSERT_TRUE(list);
    ASSERT_TRUE(h.tapNamed("tallimo"));
    h.frames(30);
    // The last row lies under the bottom bar, out of the list's window, until the list is lifted.
    const GlobalUtil& g = GlobalUtil::instance();
    h.drag({g.fullScreenWidth / 2.0, g.fullScreenHeight * 0.7}, {g.fullScreenWidth / 2.0, 0}, 20);
    h.frames(120);
    // Read after the filter has been applied, since the filter decides which row is last. The id
    // is kept because the tap goes by the row's name, which is built from it.
    const int song = list->rows().back()->id;
    ASSERT_TRUE(h.tapNamed(SongSelectionScreen::rowName(song)));
    h.frames(10);
    ASSERT_TRUE(h.tapNamed(SongSelectionScreen::ART.practice));
    ASSERT_TRUE(h.waitForSwitch());
    auto game = std::dynamic_pointer_cast<GameScreen>(h.currentScreen());
    ASSERT_TRUE(game);
    EXPECT_EQ(game->request().mode, PerformanceRequest::Mode::Practice);
    // The request still says that it came from a venue although the mode is Practice.
    EXPECT_TRUE(game->request().isVenue);
    EXPECT_EQ(profile.cash(), cash) << "practice is free";
    h.frames(60);
    // The game is left by calling onExit directly after 60 frames, so the song need not be played
    // to its end.
    game->onExit();
    ASSERT_TRUE(h.waitForSwitch());
    auto back = std::dynamic_pointer_cast<SongSelectionScreen>(h.currentScreen());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->venueMode());
    // The filter was "tallimo" and a song was chosen on leaving; the list comes back with the full
    // set of rows and nothing selected.
    EXPECT_EQ(back->filter(), "all");
    EXPECT_FALSE(back->selection());
    EXPECT_EQ(BackgroundReference::currentArea, BackgroundReference::ARENA);
    h.frames(120);
    h.screenshot("arena-again");
}

// The venue's cash and cost lines, at the widest cash, stand inside the
// bottom bar between its buttons in every language and shape of screen.
TEST(SongListVisit, TheCashAndCostLinesFitTheBarBetweenItsButtons) {
    struct Case {
        int width, height;
        const char* language;
    };
    for (const Case& c : {Case{960, 640, "English"}, Case{960, 640, "Khmer"}, Case{1024, 768, "Thai"},
                          Case{1280, 720, "Korean"}}) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.width));
        // This is a plain TEST, so the fixture's SetUp and TearDown do not run. The pop-up is
        // removed by hand around each case, because the cases differ in size and language.
        PopUpHandler::removeIfBuilt();
        Harness h({.width = c.width, .height = c.height, .language = c.language,
                   .name = std::string("songlist-lines-") + c.language});
        ASSERT_TRUE(h.waitForSwitch());
        // The largest signed 32-bit value, ten digits long. It is set before the list opens so
        // that the lines are laid out with it.
        freshGuest().setCash(2147483647);
        auto list = openPlace<SongSelectionScreen>(h, DINER);
        ASSERT_TRUE(list);
        h.frames(60 * 8);  // the toasts of the first visit are gone
        const rt::DisplayObjectPtr menu = h.app().stage().descendantByName(SongSelectionScreen::NAME.menu);
        const rt::DisplayObjectPtr exit = h.app().stage().descendantByName(SongSelectionScreen::ART.exit);
        const rt::DisplayObjectPtr practice = h.app().stage().descendantByName(SongSelectionScreen::ART.practice);
        // Asserted together before their bounds are read, as a missing piece would be a null
        // pointer there.
        ASSERT_TRUE(menu && exit && practice);
        // The names say which side of the text a button is on: practice bounds it on the left and
        // exit on the right. The free gap runs from left.x + left.width to right.x.
        const rt::Rect bar = menu->getBounds(nullptr), right = exit->getBounds(nullptr), left = practice->getBounds(nullptr);
        for (const char* name : {SongSelectionScreen::NAME.cash, SongSelectionScreen::NAME.cost}) {
            SCOPED_TRACE(name);
            const rt::DisplayObjectPtr line = h.app().stage().descendantByName(name);
            ASSERT_TRUE(line);
            const rt::Rect r = line->getBounds(nullptr);
            // The first two checks keep the line within the bar's height, the last two within the
            // gap between the buttons. Touching an edge is allowed.
            EXPECT_GE(r.y, bar.y);
            EXPECT_LE(r.y + r.height, bar.y + bar.height);
            EXPECT_GE(r.x, left.x + left.width);
            EXPECT_LE(r.x + r.width, right.x);
        }
        h.screenshot("venue");
        PopUpHandler::removeIfBuilt();
    }
}

// Runs are named by width alone, "960" and "1280". GoogleTest needs these names to be unique, so a
// further size with one of these widths would need a longer name.
INSTANTIATE_TEST_SUITE_P(Sizes, SongListVisit, ::testing::Values(Size{960, 640}, Size{1280, 720}),
                         [](const auto& sizeInfo) { return std::to_string(sizeInfo.param.width); });

}  // namespace
}  // namespace zandrel::e2e

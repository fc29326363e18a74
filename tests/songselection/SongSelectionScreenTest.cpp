// The song list: rows and filters, stars, Perform and its payment, Practice,
// and the studio's buttons.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../modal/ModalFixture.hpp"
#include "../widgets/ToggleRowCheck.hpp"
#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "server/ServerInterface.hpp"
#include "songs/SongData.hpp"
#include "songs/SongRecordError.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::AchievementReference;
using zandrel::BackgroundReference;
using zandrel::Localization;
using zandrel::PerformanceRequest;
using zandrel::PlayerData;
using zandrel::PopUpHandler;
using zandrel::SongSelectionScreen;
using zandrel::SoundReference;
using Json = PlayerData::Json;

namespace {

// Two loops of different instrument types, for own songs.
struct TwoLoops {
    // Neither pointer is owned. Each stays null when no fitting loop is found, so a test that
    // needs both asserts them first.
    const zandrel::SoundData* a = nullptr;
    const zandrel::SoundData* b = nullptr;
};

// Takes the first sound with an instrument type of 0 or more and at least one beat, then the next
// such sound of another type. The beats matter because the difficulty tests count them, and
// differing types let them check the average over types.
TwoLoops twoLoops() {
    TwoLoops t;
    for (const auto& s : SoundReference::instance().getSoundList()) {
        if (s.instrumentID < 0 || s.beatList.empty()) continue;
        if (!t.a) t.a = &s;
        else if (s.instrumentID != t.a->instrumentID) {
            t.b = &s;
            break;
        }
    }
    return t;
}

// Every loop starts at 0, so several of them overlap. The length is set by the caller and not
// worked out from the loops, which lets a test ask for a length of 0 or leave the loops out.
Json ownSong(int id, const std::string& name, const std::vector<int>& sounds, int length = 8000) {
    Json loops = Json::array();
    for (int s : sounds) loops.push_back({{"id", s}, {"st", 0}});
    return {{"name", name}, {"id", id}, {"published", false}, {"length", length}, {"array", loops}};
}

// Opens the song list directly on the fixture's screen, without the switcher, and reads from the
// switcher which screen a button asked for. The profile, switcher, pop-up, login and current area
// are shared between tests, so SetUp and TearDown bring them to a known state.
class SongListTest : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        useOwnProfileStores();
        PlayerData& p = PlayerData::instance();
        p.initGuest();
        p.resetData();
        // Called for its side effect; the answer is dropped.
        p.isTutorialFirstTime(SongSelectionScreen::TUTORIAL.key);  // seen
        zandrel::TransitionScreen::instance().init(screen);
        BackgroundReference::currentArea = BackgroundReference::DINER;
    }

    // The list goes first, while the pop-up handler and the switcher it works with are still in
    // place, and the base fixture goes last. The catalogue and login are put back here and not at
    // the end of the tests that change them, because a failed ASSERT leaves a test early.
    void TearDown() override {
        if (list) list->remove();
        list.reset();
        PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        zandrel::TransitionScreen::instance().reset();
        zandrel::Scheduler::instance().reset();
        zandrel::ServerInterface::instance().setLoggedIn(false);
        zandrel::AssignmentManager::instance().restart(zandrel::AssignmentManager::defaultRandom());
        PlayerData::instance().setCatalogue(zandrel::ProfileCatalogue::defaults());
        BackgroundReference::currentArea = BackgroundReference::DINER;
        ModalFixture::TearDown();
    }

    // Opens a fresh list, removing the one before it. For a venue the screen data is true; for the
    // studio it is empty. A failed ASSERT in here ends only this helper, not the test that called
    // it. The time run at the end lets the list settle before a test presses anything.
    void open(bool venue) {
        if (list) list->remove();
        list = std::make_shared<SongSelectionScreen>();
        bool ready = false;
        list->init([&] { ready = true; }, venue ? zandrel::ScreenData(true) : zandrel::ScreenData());
        ASSERT_TRUE(ready);
        list->show(*screen);
        run(2.2);
    }
    // Returns straight after the press, so the loop does not go on over rows that the press may
    // have changed. FAIL is reached only when no row has the id.
    void choose(int id) {
        for (const auto& row : list->rows())
            if (row->id == id) return pressAt(*row);
        FAIL() << "no row " << id;
    }
    // Keeps the order of the rows, so a comparison checks the sorting as well as the content.
    std::vector<int> rowIds() const {
        std::vector<int> ids;
        for (const auto& row : list->rows()) ids.push_back(row->id);
        return ids;
    }
    // Gives an empty string when no pop-up is open, so a missing pop-up fails the comparison and
    // an earlier text is not read by mistake.
    std::string popUpText() const {
        auto& p = PopUpHandler::instance();
        return p.isOpen() ? p.displayText()->text() : std::string();
    }
    // The switcher names the requested screen as soon as a switch begins, so this can be read
    // right after a press, before the circle has closed.
    zandrel::IScreenPtr next() const { return zandrel::TransitionScreen::instance().currentScreen(); }
    std::vector<int> dinerSongs() const { return BackgroundReference::getTallimoSongs(); }

    // Null until open() is called and again after a test resets it; TearDown copes with both.
    std::shared_ptr<SongSelectionScreen> list;
};

TEST(SongListDifficulty, TwiceTheNotesPerSecondTruncated) {
    struct Case {
        int64_t notes, length;
        int stars;
    };
    // The stars are 2000 * notes / length in whole numbers. 16 notes in 8000 give 32000 / 8000 =
    // 4, and in 6000 they give 5.33, cut to 5. One note in 2001 falls just short of 1 and gives 0.
    // The last case shows there is no upper limit, and a length of 0 gives 0 instead of a division
    // by zero.
    for (const Case c : {Case{16, 8000, 4}, Case{16, 7999, 4}, Case{16, 6000, 5}, Case{0, 8000, 0}, Case{16, 0, 0},
                         Case{1, 2001, 0}, Case{1000, 1000, 2000}}) {
        SCOPED_TRACE(std::to_string(c.notes) + "/" + std::to_string(c.length));
        EXPECT_EQ(SongSelectionScreen::calculateDifficulty(c.notes, c.length), c.stars);
    }
}

// The notes of all placed loops are added up, divided by the number of different instrument types,
// and then put through the same formula. With 10 notes in a and 6 in b, the third case has (20 +
// 6) / 2 = 13 notes, and 2000 * 13 / 6000 = 4.33, cut to 4. Both divisions drop the remainder, so
// their order matters.
TEST(SongListDifficulty, AnOwnSongAveragesItsNotesOverItsInstrumentTypes) {
    const TwoLoops t = twoLoops();
    ASSERT_TRUE(t.a && t.b);
    const int64_t na = static_cast<int64_t>(t.a->beatList.size()), nb = static_cast<int64_t>(t.b->beatList.size());
    struct Case {
        std::vector<int> sounds;
        int length;
        int stars;
    };
    // The second case has two loops but one type, so its sum is not halved. The last two have no
    // types to divide by and no length to divide by; both must give 0.
    const std::vector<Case> cases = {
        {{t.a->id, t.b->id}, 8000, static_cast<int>(2000 * ((na + nb) / 2) / 8000)},
        {{t.a->id, t.a->id}, 8000, static_cast<int>(2000 * (2 * na) / 8000)},  // placed twice counts twice
        {{t.a->id, t.a->id, t.b->id}, 6000, static_cast<int>(2000 * ((2 * na + nb) / 2) / 6000)},
        {{}, 8000, 0},
        {{t.a->id}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sounds.size());
        EXPECT_EQ(SongSelectionScreen::ownDifficulty(ownSong(0, "x", c.sounds, c.length)), c.stars);
    }
    // A franchise song is a single sound with its own beats and length, so no average over types
    // comes into it.
    const auto& diner = *SoundReference::instance().getSoundDataByID(-1);
    EXPECT_EQ(SongSelectionScreen::franchiseDifficulty(diner),
              static_cast<int>(2000 * static_cast<int64_t>(diner.beatList.size()) / diner.length));
}

TEST_F(SongListTest, FiltersListFranchiseSongsFirstAndKeepOwnNumbers) {
    const TwoLoops t = twoLoops();
    ASSERT_TRUE(PlayerData::instance().saveSongData(ownSong(0, "First", {t.a->id})));
    ASSERT_TRUE(PlayerData::instance().saveSongData(ownSong(1, "Second", {t.b->id})));
    // This area is used because it has two franchise songs; the expected lists index both, hence
    // the size check below.
    BackgroundReference::currentArea = BackgroundReference::BISTRO;
    open(true);
    const std::vector<int> franchise = BackgroundReference::getTallimoSongs();
    ASSERT_EQ(franchise.size(), 2u);
    struct Case {
        SongSelectionScreen::Tag filter;
        std::string key;
        std::vector<int> ids;
    };
    // The list opens on "all", and a click on the filter already chosen is ignored, so "all" comes
    // last: each case then really changes the filter.
    const std::vector<Case> cases = {
        {SongSelectionScreen::FILTER_CREATED, "created", {0, 1}},
        {SongSelectionScreen::FILTER_TALLIMO, "tallimo", franchise},
        {SongSelectionScreen::FILTER_ALL, "all", {franchise[0], franchise[1], 0, 1}},
    };
    EXPECT_EQ(rowIds(), cases[2].ids) << "all at first";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A row is chosen first so that the refresh has a choice to clear and a Perform button to
        // switch off.
        choose(rowIds().front());
        ASSERT_TRUE(list->selection());
        pressAt(*list->filterToggle(c.filter));
        EXPECT_EQ(list->filter(), c.key);
        EXPECT_EQ(rowIds(), c.ids);
        EXPECT_FALSE(list->selection()) << "a refresh leaves no row chosen";
        EXPECT_FALSE(list->button(SongSelectionScreen::PERFORM)->isActive());
        for (auto tag : {SongSelectionScreen::FILTER_ALL, SongSelectionScreen::FILTER_TALLIMO,
                         SongSelectionScreen::FILTER_CREATED})
            EXPECT_EQ(list->filterToggle(tag)->isToggled(), tag == c.filter);
        for (const auto& row : list->rows()) {
            // Franchise songs have negative ids and carry no number. An own song's number is its
            // id plus one, whatever its place: id 0 stays "1)" even when it is the third row under
            // "all".
            if (row->id < 0) continue;
            const std::string expected = row->id == 0 ? "1) First" : "2) Second";
            EXPECT_EQ(row->title().pieces().front(), expected);
            EXPECT_TRUE(row->title().isLiteral()) << "typed names are not looked up";
        }
    }
    // A chosen filter ignores a second click.
    choose(rowIds().front());
    // The last case left "all" chosen. A refresh would have cleared the choice, so a row still
    // chosen proves that none took place.
    pressAt(*list->filterToggle(SongSelectionScreen::FILTER_ALL));
    EXPECT_TRUE(list->selection());
}

// In every language the three filter labels are drawn at one size, with room
// at the buttons' ends.
TEST_F(SongListTest, TheFilterLabelsShareOneSizeThatFitsTheWidest) {
    for (const std::string& language : zandrel::Localization::languages()) {
        SCOPED_TRACE(language);
        zandrel::Localization::setLanguage(language);
        // Opened again after each change of language, so that the labels are built and sized for
        // that language.
        open(true);
        zandrel::test::expectOneLabelSizeWithRoomAtTheEnds(
            {{list->filterToggle(SongSelectionScreen::FILTER_ALL), SongSelectionScreen::TEXT.showAll},
             {list->filterToggle(SongSelectionScreen::FILTER_TALLIMO), SongSelectionScreen::TEXT.tallimo},
             {list->filterToggle(SongSelectionScreen::FILTER_CREATED), SongSelectionScreen::TEXT.created}});
    }
}

// A row's difficulty label lies on the plate's plain colour, at rest and
// chosen, in every language: the light along the plate's top ends before it.
TEST_F(SongListTest, TheDifficultyLabelLiesOnThePlainPlate) {
    // Counts the different colours of the plate's pixels under the label; 1 means plain. It relies
    // on the row's child order, plate first and label second. The children are looked up on each
    // call, so the count after a press is taken from the plate shown then.
    auto plainUnder = [](const zandrel::SongSelection& row) {
        const auto back = std::dynamic_pointer_cast<rt::Bitmap>(row.childAt(0));
        const rt::Rect label = row.childAt(1)->getBounds(&row);
        const rt::BitmapData& pixels = *back->bitmapData();
        std::set<uint32_t> colours;
        // The label's bounds are in the row's coordinates, so the plate's offset is taken off to
        // reach its pixels. The start is cut down and the end compared as a fraction, which
        // includes pixels the label covers only in part: a label from 90.4 to 120.2 reads columns
        // 90 to 120.
        for (int y = static_cast<int>(label.y - back->y); y < label.y + label.height - back->y; ++y)
            for (int x = static_cast<int>(label.x - back->x); x < label.x + label.width - back->x; ++x)
                colours.insert(pixels.getPixel32(x, y));
        return colours.size();
    };
    for (const std::string& language : zandrel::Localization::languages()) {
        SCOPED_TRACE(language);
        zandrel::Localization::setLanguage(language);
        open(true);
        const auto rows = list->rows();
        ASSERT_FALSE(rows.empty());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(plainUnder(*rows[i]), 1u) << "row " << i << " at rest";
        choose(rows[0]->id);
        EXPECT_EQ(plainUnder(*rows[0]), 1u) << "row 0 chosen";
    }
    // The language is shared by all tests, so it is set back for those that follow.
    zandrel::Localization::setLanguage(zandrel::Localization::EN);
}

// Perform at the café (cost 100) from below, at and above the cost; a
// damaged own song charges nothing and shows why.
TEST_F(SongListTest, PerformChargesOnlyWhenTheRequestStands) {
    // A profile written by a build whose catalogue knew one more sound.
    zandrel::ProfileCatalogue lenient = zandrel::ProfileCatalogue::defaults();
    // With every id accepted, the profile stores the song that uses sound 99999, which the song
    // model then refuses. That is the only way here to have a damaged song in the list.
    lenient.isSound = [](int) { return true; };
    PlayerData::instance().setCatalogue(lenient);
    const TwoLoops t = twoLoops();
    ASSERT_TRUE(PlayerData::instance().saveSongData(ownSong(0, "Mine", {t.a->id, t.b->id})));
    ASSERT_TRUE(PlayerData::instance().saveSongData(ownSong(1, "Broken", {t.a->id, 99999})));
    BackgroundReference::currentArea = BackgroundReference::CAFE;
    const int64_t cost = BackgroundReference::getCost();
    ASSERT_EQ(cost, 100);
    const int franchise = BackgroundReference::getTallimoSongs().front();
    // The song model's own words for the damaged record.
    std::string damage;
    // The expected notice is taken from the error the model throws for this same record, so the
    // test does not repeat its wording. If nothing is thrown, the text stays empty and the assert
    // below stops the test.
    try {
        zandrel::SongData::generateSongDataFromObject(zandrel::ScreenData(*PlayerData::instance().getSongDataById(1)));
    } catch (const zandrel::SongRecordError& e) {
        damage = e.what();
    }
    ASSERT_FALSE(damage.empty());
    struct Case {
        const char* label;
        int song;
        int64_t cash;
        bool plays;
        std::string notice;  // "" for none
        // Defaults to false, so only the case that tests a refused write has to name it.
        bool storeRefuses = false;
    };
    // The first two cases sit on either side of the limit: 99 is refused, and 100 plays and leaves
    // 0. "damaged without cash" fixes the order of the checks, as it must show the money notice
    // and not the damage. "not stored" has enough cash and a sound song, so only the refused write
    // can stop it.
    const std::vector<Case> cases = {
        {"below", franchise, cost - 1, false, Localization::getTranslation(zandrel::SharedText::NO_MONEY)},
        {"equal", franchise, cost, true, ""},
        {"above", franchise, cost + 50, true, ""},
        {"own above", 0, cost + 1, true, ""},
        {"damaged", 1, cost + 50, false, damage},
        {"damaged without cash", 1, 0, false, Localization::getTranslation(zandrel::SharedText::NO_MONEY)},
        {"not stored", franchise, cost + 50, false, Localization::getTranslation(zandrel::SharedText::UNSAVED), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PlayerData::instance().setCash(c.cash);
        // Each case starts with a fresh switcher and no pop-up; otherwise next() could return the
        // game screen of the case before, and a refused case would look as if it had played.
        zandrel::TransitionScreen::instance().reset();
        zandrel::TransitionScreen::instance().init(screen);
        PopUpHandler::removeIfBuilt();
        // Earlier cases that play a franchise song earn this, so a refused case compares with the
        // value from before the press and not with false.
        const bool hadQzfn = PlayerData::instance().isAchievementObtained(AchievementReference::QZFN);
        open(true);
        choose(c.song);
        ASSERT_TRUE(list->button(SongSelectionScreen::PERFORM)->isActive());
        // Writes are refused only around the press. Setting the cash above and the steps that
        // follow must still be able to store.
        ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(c.storeRefuses));
        pressAt(*list->button(SongSelectionScreen::PERFORM));
        ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
        auto game = std::dynamic_pointer_cast<zandrel::GameScreen>(next());
        if (c.plays) {
            EXPECT_EQ(PlayerData::instance().cash(), c.cash - cost);
            ASSERT_NE(game, nullptr);
            EXPECT_FALSE(list->inputEnabled());
            // Franchise songs have negative ids and earn one achievement; own songs earn the
            // other.
            EXPECT_TRUE(PlayerData::instance().isAchievementObtained(c.song < 0 ? AchievementReference::QZFN
                                                                                : AchievementReference::MITH));
        } else {
            EXPECT_EQ(PlayerData::instance().cash(), c.cash) << "nothing paid";
            EXPECT_EQ(game, nullptr);
            // The pop-up needs this time to open before its text can be read and its button
            // pressed.
            run(0.7);
            ASSERT_TRUE(PopUpHandler::instance().isOpen());
            EXPECT_EQ(popUpText(), c.notice);
            EXPECT_EQ(PlayerData::instance().isAchievementObtained(AchievementReference::QZFN), hadQzfn);
            pressAt(*PopUpHandler::instance().okButton());
            run(0.7);
            EXPECT_TRUE(list->inputEnabled()) << "OK gives the list back";
        }
        // The pointer is reset so that the next open() does not remove this list a second time.
        // The time run afterwards lets a started switch finish, and then the game screen is
        // removed; after a refused case there is none, hence the check for null.
        list->remove();
        list.reset();
        run(3);
        if (auto current = next()) current->remove();
    }
}

TEST_F(SongListTest, PerformAndPracticeHandTheGigScreenItsRequest) {
    BackgroundReference::currentArea = BackgroundReference::DINER;
    const int song = BackgroundReference::getTallimoSongs().front();
    const auto& sound = *SoundReference::instance().getSoundDataByID(song);
    struct Case {
        bool venue;
        PerformanceRequest::Mode mode;
    };
    for (const Case c : {Case{true, PerformanceRequest::Mode::Gig}, Case{true, PerformanceRequest::Mode::Practice},
                         Case{false, PerformanceRequest::Mode::Practice}}) {
        // The request is built as the list builds it and read back as the gig screen's side reads
        // it, so the two ends are checked against each other.
        const auto data = SongSelectionScreen::buildRequest(song, c.mode, c.venue);
        const PerformanceRequest r = zandrel::ScreenRequests::performance(data);
        EXPECT_EQ(r.mode, c.mode);
        EXPECT_TRUE(r.franchise);
        EXPECT_EQ(r.name, sound.name);
        EXPECT_EQ(r.song["songClass"], sound.soundClass);
        EXPECT_EQ(r.song["beatList"].size(), sound.beatList.size());
        // The venue flag is compared for practice alone; for a gig its value is left open.
        if (c.mode == PerformanceRequest::Mode::Practice) {
            EXPECT_EQ(r.isVenue, c.venue);
        }
    }
    // Practice pays nothing.
    PlayerData::instance().setCash(5);
    // Performing here costs 100, as the test above asserts. With only 5 in cash, a game screen
    // that opens shows that practice neither checks the cost nor takes it.
    BackgroundReference::currentArea = BackgroundReference::CAFE;
    open(true);
    choose(BackgroundReference::getTallimoSongs().front());
    pressAt(*list->button(SongSelectionScreen::PRACTICE));
    EXPECT_EQ(PlayerData::instance().cash(), 5);
    ASSERT_NE(std::dynamic_pointer_cast<zandrel::GameScreen>(next()), nullptr);
}

TEST_F(SongListTest, StudioButtonsFollowTheChoiceAndTheLogin) {
    // The profile was reset in SetUp and holds no own songs, so the studio list starts empty and
    // the buttons that need a chosen song are off.
    open(false);
    EXPECT_TRUE(list->rows().empty());
    EXPECT_TRUE(list->button(SongSelectionScreen::ADD)->isActive());
    EXPECT_TRUE(list->button(SongSelectionScreen::EXIT)->isActive());
    for (auto tag : {SongSelectionScreen::EDIT, SongSelectionScreen::DELETE, SongSelectionScreen::UPLOAD,
                     SongSelectionScreen::PRACTICE})
        EXPECT_FALSE(list->button(tag)->isActive());
    // Perform and the filters belong to the venue's list; in the studio they are not built, and
    // asking for them gives null.
    EXPECT_EQ(list->button(SongSelectionScreen::PERFORM), nullptr);
    EXPECT_EQ(list->filterToggle(SongSelectionScreen::FILTER_ALL), nullptr);

    // Add: the mixer is not part of the game yet, so the list says where it lives and stays.
    pressAt(*list->button(SongSelectionScreen::ADD));
    run(0.7);
    EXPECT_EQ(popUpText(), Localization::getTranslation(SongSelectionScreen::TEXT.studio));
    pressAt(*PopUpHandler::instance().okButton());
    run(0.7);
    EXPECT_TRUE(list->inputEnabled());

    const TwoLoops t = twoLoops();
    ASSERT_TRUE(PlayerData::instance().saveSongData(ownSong(0, "Mine", {t.a->id})));
    for (bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn);
        zandrel::ServerInterface::instance().setLoggedIn(loggedIn);
        // Opened again for each login state, since the song was saved after the first list was
        // built and Upload is to be judged by the login in force when the list opens.
        open(false);
        ASSERT_EQ(rowIds(), std::vector<int>{0});
        choose(0);
        EXPECT_TRUE(list->button(SongSelectionScreen::EDIT)->isActive());
        EXPECT_TRUE(list->button(SongSelectionScreen::DELETE)->isActive());
        EXPECT_TRUE(list->button(SongSelectionScreen::PRACTICE)->isActive());
        // The other buttons need only a chosen row; Upload needs the login as well.
        EXPECT_EQ(list->button(SongSelectionScreen::UPLOAD)->isActive(), loggedIn);
    }
    // Delete asks; No keeps the song, Yes drops it and the row.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        choose(0);
        pressAt(*list->button(SongSelectionScreen::DELETE));
        run(0.7);
        EXPECT_EQ(popUpText(), Localization::getTranslation(SongSelectionScreen::TEXT.deleteSong));
        pressAt(yes ? *PopUpHandler::instance().yesButton() : *PopUpHandler::instance().noButton());
        run(0.7);
        // The profile and the rows are checked apart: a song dropped from one but left in the
        // other would fail here.
        EXPECT_EQ(PlayerData::instance().songList().size(), yes ? 0u : 1u);
        EXPECT_EQ(list->rows().size(), yes ? 0u : 1u);
        EXPECT_TRUE(list->inputEnabled());
    }
}

TEST_F(SongListTest, ExitLeavesForTheMapAndRemoveFreesEverything) {
    open(true);
    pressAt(*list->button(SongSelectionScreen::EXIT));
    EXPECT_NE(std::dynamic_pointer_cast<zandrel::MapScreen>(next()), nullptr);
    EXPECT_FALSE(list->inputEnabled());
    // Lets the switch to the map run on before the list is taken down.
    run(2.5);
    // The list was shown directly and not loaded through the switcher, so the switcher does not
    // remove it and the test has to. Resetting the pointer afterwards keeps TearDown from removing
    // it again.
    list->remove();
    EXPECT_EQ(list->root(), nullptr);
    EXPECT_TRUE(list->rows().empty());
    list.reset();
}

}  // namespace

// The mixer's menu bar: playback from the playhead, the title through the
// word filter, saving new and stored songs, practice and back, leaving, and
// the studio's list refusing a stored song that does not build.
#include <gtest/gtest.h>

#include "MixerFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/SharedText.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/game/GameScreenLinks.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "runtime/text/Utf8.hpp"
#include "songs/SongRecordError.hpp"

using zandrel::Localization;
using zandrel::PlayerData;
using zandrel::SoundReference;

namespace {

// Takes the record by value, so the flag goes on a copy and the caller's record stays as it was.
zandrel::PlayerData::Json with(zandrel::PlayerData::Json record, const char* flag) {
    record[flag] = true;
    return record;
}

// Adds the gestures these tests share: a song with one loop, a button press with time to settle,
// and playing until the mixer stops.
class MixerActionsTest : public MixerFixture {
protected:
    // A new song holding the first guitar loop at time 0.
    void openWithOneLoop() {
        // The loop goes in by a drag from the tray, as a player would do it, so the song also
        // counts as modified.
        open();
        dropFromTray(0, fingerFor(0, trayLoop(0), 0));
        ASSERT_EQ(mixer->samples().size(), 1u);
    }
    void press(MixerScreen::Tag tag) {
        pressAt(*mixer->button(tag));
        // The wait is part of the press: the clock has moved on by 700 ms when it returns, and the
        // playback tests reckon with that.
        run(0.7);
    }
    // Frames of `ms` until the mixer stops playing, at most `limit` ms.
    void playFor(int64_t limit, int64_t ms = 16) {
        // t counts the simulated time handed out, so a mixer that does not stop ends the loop at
        // the limit instead of hanging the test.
        for (int64_t t = 0; t < limit && mixer->playing(); t += ms) frames(1, ms);
    }
};

// Follows one song through play, pause, play, stop and play to the end, checking at each stage the
// playhead, the lit blocks and which buttons answer.
TEST_F(MixerActionsTest, PlaybackFollowsTheClockFromThePlayheadAndEndsWithNoRowSelected) {
    // The second block starts at 2000 ms, so soon after Play only the first one sounds, and at 3 s
    // both do.
    open(zandrel::ScreenData(record(1, "Play", {{0, 0}, {35, 2000}})));  // ends at 9999
    const auto& head = *mixer->playHead();
    press(MixerScreen::PLAY);
    ASSERT_TRUE(mixer->playing());
    EXPECT_FALSE(mixer->button(MixerScreen::PLAY)->visible);
    EXPECT_TRUE(mixer->button(MixerScreen::PAUSE)->visible);
    // What would change or leave the song is off while it plays. Stop, checked next, stays on.
    for (auto tag : {MixerScreen::RANDOM, MixerScreen::PRACTICE, MixerScreen::SAVE, MixerScreen::EXIT})
        EXPECT_FALSE(mixer->button(tag)->isActive());
    EXPECT_TRUE(mixer->button(MixerScreen::STOP)->isActive());
    EXPECT_FALSE(mixer->titleField()->isActive());
    EXPECT_EQ(mixer->activeInst(), -1);
    // The playhead stands where the clock says, however long the frames are.
    for (int64_t ms : {16, 50, 3}) {
        frames(1, ms);
        // The position is worked out from the song's time and not added up frame by frame, so
        // uneven frames of 16, 50 and 3 ms must not make it drift.
        EXPECT_DOUBLE_EQ(head.x, mixer->timeToX(mixer->songTime()));
    }
    // Lit are the blocks that sound: the guitar now, both at 3 s.
    EXPECT_EQ(mixer->samples()[0]->alpha, 1);
    EXPECT_EQ(mixer->samples()[1]->alpha, 0.5);
    run(3.0);
    EXPECT_EQ(mixer->samples()[1]->alpha, 1);
    // Pause keeps the place; Play goes on from it.
    press(MixerScreen::PAUSE);
    // The press ran another 0.7 s after the pause, so the time read below also shows that the
    // playhead stayed put.
    EXPECT_FALSE(mixer->playing());
    const int at = mixer->playHeadTime();
    EXPECT_GT(at, 3000);
    press(MixerScreen::PLAY);
    // The 700 ms are those that press runs after Play. The 20 leave room for about one frame.
    EXPECT_NEAR(mixer->songTime(), at + 700, 20) << "on from where it paused";
    // Stop rewinds; the end comes one second after the song's last millisecond, and rewinds too.
    press(MixerScreen::STOP);
    EXPECT_DOUBLE_EQ(head.x, mixer->leftLimit());
    EXPECT_DOUBLE_EQ(mixer->scrollOffset(), 0);
    press(MixerScreen::PLAY);
    // last is read before each frame, so it ends up as the latest time at which the mixer still
    // played. Playback stops at 9999 + 1000 = 10999, so last must lie from 10979 up to 10998.
    int last = 0;
    while (mixer->playing()) {
        last = mixer->songTime();
        frames(1);
    }
    EXPECT_GE(last, 9999 + 1000 - 20);
    EXPECT_LT(last, 9999 + 1000);
    EXPECT_DOUBLE_EQ(head.x, mixer->leftLimit());
    EXPECT_EQ(mixer->activeInst(), -1);
    // Playback took the row selection away, and with no row selected the tray waits past the
    // screen's right edge. Selecting a row below brings it back.
    EXPECT_GE(mixer->sampleTab()->root()->getBounds(nullptr).x, W()) << "the tray and its arrow stay out of view";
    for (const auto& b : mixer->samples()) EXPECT_EQ(b->alpha, 0.5);
    EXPECT_TRUE(mixer->button(MixerScreen::RANDOM)->isActive());
    selectRow(2);
    EXPECT_EQ(mixer->sampleTab()->type(), 2);
    EXPECT_DOUBLE_EQ(mixer->sampleTab()->root()->x, mixer->sampleTab()->shownX());
}

TEST_F(MixerActionsTest, PlaybackFromPastTheEndOrOfAnEmptySongEndsAtOnceOrAfterASecond) {
    // A song, the place of the playhead when Play is pressed, and the time within which playback
    // must be over.
    struct Case {
        const char* what;
        Json song;
        int headAt;  // ms
        int64_t endsWithin;
    };
    // Playback runs to one second after the song's end. The empty song ends at 0 and so plays for
    // 1000 ms, with one frame of 16 ms to spare. The short one ends at 4000, so a start at 5000
    // has nothing left to play.
    const Case cases[] = {
        {"an empty song from time 0", record(1, "Empty", {}), 0, 1000 + 16},
        {"a second past the end", record(1, "Short", {{13, 0}}), 4000 + 1000, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(zandrel::ScreenData(c.song));
        // Moves the playhead directly, as no gesture is under test here. Play starts from the time
        // that this x stands for.
        mixer->playHead()->x = mixer->timeToX(c.headAt);
        press(MixerScreen::PLAY);
        // The press has already run 0.7 s. That is longer than the second case may last, while the
        // empty song still has about 300 ms to go.
        if (c.endsWithin <= 16) {
            EXPECT_FALSE(mixer->playing()) << "ended on the first frame";
        } else {
            EXPECT_TRUE(mixer->playing());
            playFor(c.endsWithin);
            EXPECT_FALSE(mixer->playing());
        }
        EXPECT_DOUBLE_EQ(mixer->playHead()->x, mixer->leftLimit());
    }
}

TEST_F(MixerActionsTest, GoingToTheBackgroundStopsPlaybackAndRewinds) {
    open(zandrel::ScreenData(record(1, "Bg", {{0, 0}})));
    press(MixerScreen::PLAY);
    run(1);
    mixer->pause();
    EXPECT_FALSE(mixer->playing());
    EXPECT_DOUBLE_EQ(mixer->playHead()->x, mixer->leftLimit());
    // Coming back must not start the music again, so a second of frames follows before the check.
    mixer->resume();
    run(1);
    EXPECT_FALSE(mixer->playing());
}

// Each case starts from a cleared profile with one loop in the mixer, presses Save, and then
// checks the notice, the modified state, the button and what the profile holds.
TEST_F(MixerActionsTest, SaveChecksTheTitleThenWritesOrAsks) {
    struct Case {
        const char* what;
        std::string title;     // typed; "=" keeps the placeholder
        bool stored;           // saved once before the change
        bool refusedByStore;   // the profile cannot take the record
        const char* notice;    // shown at once; null when none
        bool asks;             // the overwrite question
        bool saved;
        bool storeFull = false;  // the store takes no write
    };
    const std::string placeholder = "=";
    // The title is judged before anything is written. A song already stored with changes gets a
    // question first, and a refusal by the profile or by the store each has its own notice.
    const Case cases[] = {
        {"an empty title", "", false, false, MixerScreen::TEXT.enterBefore, false, false},
        {"the placeholder", placeholder, false, false, MixerScreen::TEXT.enterBefore, false, false},
        {"a listed word", "fcuk", false, false, MixerScreen::TEXT.badWords, false, false},
        {"a listed word inside a longer one", "Big Fcukers Band", false, false, MixerScreen::TEXT.badWords, false, false},
        {"a new song", "Garage Tune", false, false, MixerScreen::TEXT.saveSuccess, false, true},
        {"a stored song changed", "Garage Tune", true, false, nullptr, true, true},
        {"a song the profile refuses", "Garage Tune", false, true, zandrel::SharedText::ERROR_OCCURRED, false, false},
        {"a song the store cannot write", "Garage Tune", false, false, zandrel::SharedText::UNSAVED, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerData& p = PlayerData::instance();
        p.resetData();
        // Called for its effect: it uses up the first visit, so the tutorial does not open over
        // the mixer.
        p.isTutorialFirstTime(MixerScreen::TUTORIAL.key);
        openWithOneLoop();
        if (c.title != placeholder) typeTitle(c.title);
        // Even an empty title goes into the song as typed. Without typing, the song carries the
        // text that the field shows.
        EXPECT_EQ(mixer->song()->name, c.title == placeholder ? mixer->titleField()->text() : c.title);
        const int id = mixer->song()->id;
        // Read before the first save, so that the check at the end sees the index move by one in
        // total, also when the song is saved twice.
        const int index = p.availableSongIndex();
        if (c.stored) {
            press(MixerScreen::SAVE);
            ok();
            ASSERT_TRUE(p.getSongDataById(id));
            EXPECT_FALSE(mixer->modified());
            EXPECT_FALSE(mixer->button(MixerScreen::SAVE)->isActive());
            // With no change since the last save the button is off, so this press must bring
            // neither a notice nor a question.
            press(MixerScreen::SAVE);  // nothing to save: nothing happens
            EXPECT_FALSE(zandrel::PopUpHandler::instance().isOpen());
            // A second loop at 8000 ms makes the stored song differ from the one in the mixer: one
            // loop stored, two on the timeline.
            dropFromTray(0, fingerFor(8000, trayLoop(0), 0));
            ASSERT_TRUE(mixer->modified());
        }
        // Swapped in after the song was built, so that the mixer holds the loop without trouble
        // and only the profile, which now knows no sound, turns the record down.
        if (c.refusedByStore) {
            zandrel::ProfileCatalogue strict = zandrel::ProfileCatalogue::defaults();
            strict.isSound = [](int) { return false; };
            p.setCatalogue(strict);
        }
        // Counted after the preparation above, so a song that is already stored must add nothing
        // and a new one must add one.
        const size_t songs = p.songList().size();
        // Writes are refused for this one press and allowed again right after it, so a failing
        // check further down cannot leave the store closed.
        ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(c.storeFull));
        press(MixerScreen::SAVE);
        ASSERT_TRUE(rt::KeyValueStore::instance().refuseWrites(false));
        EXPECT_FALSE(mixer->inputEnabled());
        if (c.asks) {
            EXPECT_EQ(popUpText(), Localization::getTranslation(MixerScreen::TEXT.applyChanges));
            // No comes first: the stored record must still have its single loop. Only the second
            // press, answered with Yes, writes the two.
            answer(false);
            EXPECT_TRUE(mixer->inputEnabled());
            EXPECT_TRUE(mixer->modified()) << "No keeps the changes unsaved";
            EXPECT_EQ(p.getSongDataById(id)->at("array").size(), 1u);
            press(MixerScreen::SAVE);
            answer(true);
            EXPECT_EQ(popUpText(), Localization::getTranslation(MixerScreen::TEXT.saveSuccess));
        } else {
            EXPECT_EQ(popUpText(), Localization::getTranslation(c.notice));
        }
        ok();
        EXPECT_TRUE(mixer->inputEnabled());
        // A save that did not happen leaves the song modified and the button on, so the player can
        // try again.
        EXPECT_EQ(mixer->modified(), !c.saved);
        EXPECT_EQ(mixer->button(MixerScreen::SAVE)->isActive(), !c.saved);
        const auto* stored = p.getSongDataById(id);
        // A stored song is there whatever came of the second save. A new one appears only when its
        // save succeeds.
        EXPECT_EQ(stored != nullptr, c.saved || c.stored);
        if (c.saved) {
            EXPECT_EQ(stored->at("name"), c.title);
            EXPECT_EQ(stored->at("array").size(), mixer->song()->sampleList.size());
            EXPECT_EQ(p.songList().size(), songs + (c.stored ? 0 : 1));
            EXPECT_EQ(p.availableSongIndex(), index + 1) << "the song took one index, at its first save";
            EXPECT_EQ(mixer->song()->id, id) << "the song keeps its id";
        } else {
            EXPECT_EQ(p.songList().size(), songs);
        }
        // The profile is shared, so the catalogue without sounds must not reach the next case.
        p.setCatalogue(zandrel::ProfileCatalogue::defaults());
    }
}

// The field takes at most 30 characters; a longer name from a stored record
// must be replaced before it is saved.
TEST_F(MixerActionsTest, TitlesLongerThanTheFieldAreCutWhenTypedAndRefusedWhenStored) {
    // Thai letters take three bytes each in UTF-8, so these 30 characters are 90 bytes. A limit
    // counted in bytes would treat this name differently from the 30 letters a.
    const std::string thirty(30, 'a'), thirtyThai = "เพลงของเราเพลงของเราเพลงของเรา";
    ASSERT_EQ(rt::utf8::length(thirtyThai), 30u);
    struct Case {
        const char* what;
        std::string stored;  // the record's name
        std::string typed;   // empty: nothing typed
        std::string saved;   // empty: refused
    };
    // Typing 30 letters a and ten b keeps the 30 a. A stored name of 31 characters is not cut in
    // silence: Save refuses it and asks for a title.
    const Case cases[] = {
        {"typed past the limit", "Old", thirty + "bbbbbbbbbb", thirty},
        {"stored at the limit", thirty, "", thirty},
        {"stored past the limit", thirty + "b", "", ""},
        {"stored past the limit in Thai", thirtyThai + "ก", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json song = record(40, c.stored, {{0, 0}});
        // Marked as modified on opening, because Save is off for an unchanged song and the stored
        // names are to be saved without an edit.
        open(zandrel::ScreenData(with(song, "modified")));
        if (!c.typed.empty()) typeTitle(c.typed);
        press(MixerScreen::SAVE);
        EXPECT_EQ(popUpText(), Localization::getTranslation(c.saved.empty() ? MixerScreen::TEXT.enterBefore
                                                                           : MixerScreen::TEXT.saveSuccess));
        ok();
        const auto* stored = PlayerData::instance().getSongDataById(40);
        EXPECT_EQ(stored != nullptr, !c.saved.empty());
        if (stored) {
            EXPECT_EQ(stored->at("name"), c.saved);
        }
        // The cases share the id 40, so a record left by one would look like a successful save in
        // the next.
        PlayerData::instance().deleteSongByID(40);
    }
}

// The title alone marks the song as modified, yet Save needs at least one loop as well.
TEST_F(MixerActionsTest, SaveStaysOffAfterATitleChangeWithoutLoops) {
    open();
    typeTitle("No Loops Yet");
    EXPECT_TRUE(mixer->modified());
    EXPECT_FALSE(mixer->button(MixerScreen::SAVE)->isActive());
}

TEST_F(MixerActionsTest, ExitAsksOnlyWithUnsavedChanges) {
    openWithOneLoop();
    press(MixerScreen::EXIT);
    EXPECT_EQ(popUpText(), Localization::getTranslation(MixerScreen::TEXT.unsavedExit));
    answer(false);
    EXPECT_TRUE(mixer->inputEnabled());
    // No must keep the player in the mixer, so no other screen may be on its way.
    EXPECT_EQ(next(), nullptr);
    // A title is needed before saving, as the placeholder would be refused and the song would
    // still count as unsaved.
    typeTitle("Keeper");
    press(MixerScreen::SAVE);
    ok();
    press(MixerScreen::EXIT);
    EXPECT_FALSE(zandrel::PopUpHandler::instance().isOpen()) << "saved: no question";
    EXPECT_TRUE(std::dynamic_pointer_cast<zandrel::SongSelectionScreen>(next()));
}

// Practice hands the gig the song with its unsaved state; the gig's way
// back opens a mixer with exactly that record.
TEST_F(MixerActionsTest, PracticeAndBackRestoresTheSongTitleAndUnsavedState) {
    auto& links = zandrel::GameScreenLinks::instance();
    // The link makes the mixer that the gig goes back to. It sits in a shared object and so is
    // cleared at the end of the test.
    links.mixer = [] { return std::make_shared<MixerScreen>(); };
    openWithOneLoop();
    dropFromTray(1, fingerFor(12000, trayLoop(1), 0));
    typeTitle("Practice Me");
    // The record before practice, taken after the last edit. Both the gig's request and the mixer
    // opened afterwards are compared with it.
    const auto before = mixer->song()->getSongData();
    press(MixerScreen::PRACTICE);
    auto game = std::dynamic_pointer_cast<zandrel::GameScreen>(next());
    ASSERT_TRUE(game);
    run(3);
    EXPECT_EQ(game->request().mode, zandrel::PerformanceRequest::Mode::MixerPreview);
    EXPECT_TRUE(game->request().modified);
    EXPECT_EQ(game->request().name, "Practice Me");
    // The expected array is wrapped in ScreenData because that is the type in which the request
    // carries the song.
    EXPECT_EQ(game->request().song["array"], zandrel::ScreenData(before["array"]));
    game->onExit();
    run(3);
    auto back = std::dynamic_pointer_cast<MixerScreen>(next());
    ASSERT_TRUE(back);
    // The old mixer goes and the fixture's pointer takes the new one, so that press and the checks
    // below act on the screen now in use.
    mixer->remove();
    mixer = back;
    run(1);
    EXPECT_TRUE(mixer->modified());
    EXPECT_EQ(mixer->titleField()->text(), "Practice Me");
    EXPECT_EQ(mixer->song()->getSongData()["array"], before["array"]);
    EXPECT_EQ(mixer->samples().size(), 2u);
    EXPECT_TRUE(mixer->button(MixerScreen::SAVE)->isActive());
    // The unsaved state must work and not merely be shown: leaving the restored mixer asks the
    // same question as before practice.
    press(MixerScreen::EXIT);
    EXPECT_EQ(popUpText(), Localization::getTranslation(MixerScreen::TEXT.unsavedExit));
    links.mixer = nullptr;
}

// Edit in the studio's list with stored songs of which one does not build:
// that one opens nothing and says why; the others are kept and open.
TEST_F(MixerActionsTest, TheStudioListRefusesAStoredSongThatDoesNotBuild) {
    auto& links = zandrel::GameScreenLinks::instance();
    links.mixer = [] { return std::make_shared<MixerScreen>(); };
    PlayerData& p = PlayerData::instance();
    zandrel::ProfileCatalogue lenient = zandrel::ProfileCatalogue::defaults();
    // Accepts any sound id, so the record with the unknown sound can be stored at all and the
    // refusal is left to the studio's list.
    lenient.isSound = [](int) { return true; };
    p.setCatalogue(lenient);
    p.isTutorialFirstTime(zandrel::SongSelectionScreen::TUTORIAL.key);
    struct Case {
        const char* what;
        Json song;
        bool opens;
    };
    // The good song last: opening it starts the switch.
    const Case cases[] = {
        {"an unknown sound", Json{{"name", "Lost"}, {"id", 1}, {"length", 100}, {"array", {{{"id", 99999}, {"st", 0}}}}},
         false},
        {"a start off the timeline",
         Json{{"name", "Late"}, {"id", 2}, {"length", 188000}, {"array", {{{"id", 0}, {"st", 180000}}}}}, false},
        {"a good song", record(0, "Good", {{0, 0}}), true},
    };
    // The three are stored before the first list is built, so each list shows the good song beside
    // the two that do not build.
    for (const Case& c : cases) ASSERT_TRUE(p.saveSongData(c.song));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = std::make_shared<zandrel::SongSelectionScreen>();
        bool ready = false;
        list->init([&] { ready = true; }, zandrel::ScreenData());
        // Checked with no frames run in between, so init has to call back before it returns.
        ASSERT_TRUE(ready);
        list->show(*screen);
        run(2.2);
        // The row is found by the song's id and not by its position, so the order of the list does
        // not matter.
        pressAt(*list->root()->descendantByName(zandrel::SongSelectionScreen::rowName(c.song["id"].get<int>())));
        pressAt(*list->button(zandrel::SongSelectionScreen::EDIT));
        run(0.7);
        if (c.opens) {
            EXPECT_FALSE(zandrel::PopUpHandler::instance().isOpen());
            EXPECT_TRUE(std::dynamic_pointer_cast<MixerScreen>(next()));
        } else {
            // The expected notice is the message of the error that building the same record
            // throws, so the wording is not repeated here. If nothing were thrown, why would stay
            // empty and the comparison would expect an empty notice.
            std::string why;
            try {
                zandrel::SongData::generateSongDataFromObject(zandrel::ScreenData(c.song));
            } catch (const zandrel::SongRecordError& e) {
                why = e.what();
            }
            EXPECT_EQ(popUpText(), why);
            EXPECT_EQ(next(), nullptr);
            ok();
            // Once the notice is closed the list must answer again, so one bad song does not block
            // the others.
            EXPECT_TRUE(list->inputEnabled());
        }
        EXPECT_EQ(p.songList().size(), 3u) << "no song is lost";
        list->remove();
    }
    links.mixer = nullptr;
}

}  // namespace

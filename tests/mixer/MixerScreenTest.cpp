// The mixer's timeline: what a new and a stored song show, placing loops from
// the tray at the timeline's ends and against each other, moving and removing
// blocks, and the random fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "MixerFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/audio/Audio.hpp"
#include "runtime/audio/Mixer.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/BitmapData.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/SharedText.hpp"
#include "songs/SongRecordError.hpp"

using zandrel::Localization;
using zandrel::MixerSample;
using zandrel::PlayerData;
using zandrel::SampleInfo;
using zandrel::SoundReference;

namespace {

class MixerTest : public MixerFixture {
protected:
    const SampleInfo* sample(int id) const {
        for (const auto& s : mixer->song()->sampleList)
            if (s.id == id) return &s;
        return nullptr;
    }
    // No two samples of one instrument type share a millisecond.
    void expectNoOverlap() const {
        const auto& list = mixer->song()->sampleList;
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = i + 1; j < list.size(); ++j)
                if (list[i].instrumentID == list[j].instrumentID) {
                    EXPECT_TRUE(list[i].endTime < list[j].startTime || list[j].endTime < list[i].startTime)
                        << "samples " << list[i].id << " and " << list[j].id;
                }
    }
    // Every sample has its one block at its start on its row, and nothing else is on the timeline.
    void expectBlocksMatchSong() const {
        const auto& list = mixer->song()->sampleList;
        ASSERT_EQ(mixer->samples().size(), list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& block = *mixer->samples()[i];
            EXPECT_EQ(block.sampleID, list[i].id);
            EXPECT_EQ(block.soundID, list[i].soundID);
            EXPECT_DOUBLE_EQ(block.x, mixer->timeToX(list[i].startTime));
            EXPECT_DOUBLE_EQ(block.y, mixer->rowLine(list[i].instrumentID) - mixer->sampleHeight() / 2);
            EXPECT_EQ(block.parent(), mixer->timeline().get());
        }
    }
    // A ruler label shows when it lies wholly in the view and not at all when
    // the screen's edge would cut it.
    void expectRulerLabelsWhole() const {
        const double left = mixer->scrollOffset(), right = left + W();
        for (const auto& child : mixer->timeline()->children())
            if (auto text = std::dynamic_pointer_cast<rt::TextField>(child)) {
                const bool inside = text->x >= left && text->x + text->textWidth() <= right;
                EXPECT_EQ(text->visible, inside) << text->text() << " at " << text->x << " in " << left << ".." << right;
            }
    }
};

TEST_F(MixerTest, ANewSongIsEmptyUnsavedAndNamedByThePlaceholder) {
    open();
    EXPECT_TRUE(mixer->samples().empty());
    EXPECT_EQ(mixer->song()->id, PlayerData::instance().availableSongIndex());
    EXPECT_EQ(mixer->titleField()->text(), Localization::getTranslation(zandrel::SharedText::ENTER_TITLE));
    EXPECT_FALSE(mixer->modified());
    EXPECT_FALSE(mixer->button(MixerScreen::SAVE)->isActive());
    EXPECT_EQ(mixer->activeInst(), 0) << "showing selects the first row";
    EXPECT_EQ(mixer->sampleTab()->type(), 0);
    EXPECT_EQ(mixer->bars()[0]->alpha, 1);
    EXPECT_EQ(mixer->bars()[1]->alpha, 0.5);

    // The ruler: a label every five seconds from 0:00 to 2:55, none at 3:00.
    std::vector<std::string> labels;
    for (const auto& child : mixer->timeline()->children())
        if (auto text = std::dynamic_pointer_cast<rt::TextField>(child)) labels.push_back(text->text());
    ASSERT_EQ(labels.size(), 36u);
    EXPECT_EQ(labels.front(), "0:00");
    EXPECT_EQ(labels[1], "0:05");
    EXPECT_EQ(labels[12], "1:00");
    EXPECT_EQ(labels.back(), "2:55");
    expectRulerLabelsWhole();
    EXPECT_EQ(mixer->widthPerBeat(), static_cast<int>(0.5 * mixer->sampleHeight()));
}

TEST_F(MixerTest, AStoredSongShowsEachLoopOnItsRowNumberedInOrder) {
    // Drums 35 then guitar 0 twice, in an order that is not by start.
    const Json stored = record(7, "Stored", {{35, 4000}, {0, 0}, {0, 8000}});
    for (bool modified : {false, true}) {
        SCOPED_TRACE(modified);
        zandrel::ScreenData data(stored);
        if (modified) data["modified"] = true;
        open(data);
        expectBlocksMatchSong();
        std::vector<int> ids;
        for (const auto& b : mixer->samples()) ids.push_back(b->sampleID);
        EXPECT_EQ(ids, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(mixer->song()->id, 7);
        EXPECT_EQ(mixer->titleField()->text(), "Stored");
        EXPECT_EQ(mixer->modified(), modified);
        EXPECT_EQ(mixer->button(MixerScreen::SAVE)->isActive(), modified);
        // Blocks of the selected row are lit, the others are not.
        for (const auto& b : mixer->samples()) EXPECT_EQ(b->alpha, b->instID == 0 ? 1 : 0.5);
    }
    // Back from practice with no loop: nothing to save, but leaving asks.
    open(zandrel::ScreenData{{"name", "Empty"}, {"id", 3}, {"length", 0}, {"array", Json::array()}, {"modified", true}});
    EXPECT_TRUE(mixer->modified());
    EXPECT_FALSE(mixer->button(MixerScreen::SAVE)->isActive());
}

TEST_F(MixerTest, BlocksAreAsLongAsTheirLoopAndShareOnePicturePerSound) {
    open(zandrel::ScreenData(record(1, "Two", {{0, 0}, {0, 8000}, {35, 0}})));
    auto blocks = mixer->samples();
    std::stable_sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a->soundID < b->soundID; });
    for (const auto& b : blocks) {
        const double length = SoundReference::instance().getSoundDataByID(b->soundID)->length;
        EXPECT_NEAR(b->picture()->bitmapData->width(), mixer->widthPerBeat() * length / 500, 1.0);
    }
    EXPECT_EQ(blocks[0]->picture(), blocks[1]->picture());
    EXPECT_NE(blocks[0]->picture(), blocks[2]->picture());
    EXPECT_EQ(MixerSample::cachedPictures(), 2u);
    mixer->remove();
    mixer.reset();
    EXPECT_EQ(MixerSample::cachedPictures(), 0u) << "leaving disposes every picture";
}

TEST_F(MixerTest, TheScrollOffsetStaysOnTheTimeline) {
    open();
    const double y = mixer->rowLine(0) + mixer->sampleHeight();  // the bars let presses through
    const double limit = 2.0 * mixer->widthPerBeat() * 180 - W();
    // Drags across the screen, each left to coast: right first, then many to the left, then back.
    auto flick = [&](double dx) {
        const double from = dx > 0 ? W() * 0.2 : W() * 0.8;
        input().pointerDown(from, y);
        frames(1);
        for (int i = 1; i <= 6; ++i) {
            input().pointerMove(from + dx * i / 6, y);
            frames(1);
        }
        frames(30);  // held while the timeline catches up
        input().pointerUp(from + dx, y);
        run(3);
        EXPECT_GE(mixer->scrollOffset(), 0);
        EXPECT_LE(mixer->scrollOffset(), limit);
        expectRulerLabelsWhole();
    };
    flick(W() * 0.6);
    EXPECT_DOUBLE_EQ(mixer->scrollOffset(), 0);
    for (int i = 0; i < 40 && mixer->scrollOffset() < limit; ++i) flick(-W() * 0.6);
    EXPECT_DOUBLE_EQ(mixer->scrollOffset(), limit) << "the end of the ruler is reached and not passed";
    flick(W() * 0.3);
    EXPECT_LT(mixer->scrollOffset(), limit);
}

// A second finger on the timeline while a loop is in the hand leaves the view
// where it is, so the loop lands where the player aims.
TEST_F(MixerTest, TheTimelineHoldsStillWhileALoopIsInTheHand) {
    open();
    selectRow(0);
    const rt::Point from = middleOf(*mixer->sampleTab()->buttons().at(0));
    input().pointerDown(from.x, from.y);
    frames(1);
    input().pointerMove(from.x - 80, from.y);
    frames(1);
    ASSERT_TRUE(mixer->heldSample());
    const double x = mixer->heldSample()->getBounds(nullptr).x - 20;
    const double y = mixer->rowLine(0) + mixer->sampleHeight();  // the bars let presses through
    input().pointerDown(x, y);
    frames(1);
    for (int i = 1; i <= 6; ++i) {
        input().pointerMove(x - 40 * i, y);
        frames(1);
    }
    run(1);
    EXPECT_DOUBLE_EQ(mixer->scrollOffset(), 0);
    EXPECT_TRUE(mixer->heldSample());
    input().pointerUp(x - 240, y);
    frames(1);
}

TEST_F(MixerTest, ThePlayheadFollowsItsGrabButNeverLeavesTimeZero) {
    open();
    const auto& head = *mixer->playHead();
    // The grip at its top stands clear of the row buttons.
    const rt::Point grab = {head.x + 2, head.getBounds(nullptr).y + 12};
    input().pointerDown(grab.x, grab.y);
    frames(1);
    input().pointerMove(grab.x + 300, grab.y);
    frames(1);
    EXPECT_DOUBLE_EQ(head.x, mixer->leftLimit() + 300) << "grabbed off its line, it does not jump";
    input().pointerMove(mixer->leftLimit() - 60, grab.y);
    frames(1);
    EXPECT_DOUBLE_EQ(head.x, mixer->leftLimit());
    input().pointerUp(mixer->leftLimit() - 60, grab.y);
    frames(1);
}

// At time 0 the playhead stands on the ruler's first label, which begins
// where its line does: no drawn pixel of the playhead lies on "0:00".
TEST_F(MixerTest, ThePlayheadAtTimeZeroLeavesTheFirstRulerLabelInView) {
    open();
    const auto& timeline = *mixer->timeline();
    std::shared_ptr<rt::TextField> first;
    for (int i = 0; i < timeline.numChildren() && !first; ++i) {
        auto field = std::dynamic_pointer_cast<rt::TextField>(timeline.childAt(i));
        if (field && field->text() == "0:00") first = field;
    }
    ASSERT_TRUE(first);
    const rt::Rect label = first->getBounds(&timeline);
    const auto& head = *mixer->playHead();
    const auto picture = std::dynamic_pointer_cast<rt::Bitmap>(head.childAt(0));
    ASSERT_TRUE(picture && picture->bitmapData());
    const rt::BitmapData& pixels = *picture->bitmapData();
    int covered = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            if ((pixels.getPixel32(x, y) >> 24) < 32) continue;
            const double tx = head.x + picture->x + x + 0.5, ty = head.y + picture->y + y + 0.5;
            if (tx > label.x && tx < label.x + label.width && ty > label.y && ty < label.y + label.height) ++covered;
        }
    EXPECT_EQ(covered, 0) << "pixels of the playhead over the label's box";
}

// Placements on the selected row: the first loop of a row goes where the
// case says (in ms, before snapping), the second against it.
TEST_F(MixerTest, PlacingLoopsSnapsToBeatsAndRefusesOverlapsInOneRowOnly) {
    struct Case {
        const char* what;
        int firstRow, firstAt;   // ms, or -1 for no first loop
        int secondRow, secondAt;  // -1000: dragged well left of time 0
        bool secondPlaced;
        int secondStart;
    };
    open();
    const int guitar = trayLoop(0);
    const int length = SoundReference::instance().getSoundDataByID(guitar)->length;
    const int lastBeat = static_cast<int>((W() - mixer->leftLimit()) / mixer->widthPerBeat() - 3) * 500;
    const Case cases[] = {
        {"at time 0", -1, 0, 0, 0, true, 0},
        {"left of time 0 stays at 0", -1, 0, 0, -1000, true, 0},
        {"between beats snaps to the beat at its left", -1, 0, 0, 1250, true, 1000},
        {"at the right end of the view", -1, 0, 0, lastBeat, true, lastBeat},
        {"just after the other's last millisecond", 0, 0, 0, length, true, length},
        {"one beat into the other", 0, 0, 0, length - 500, false, 0},
        {"on the other", 0, 2000, 0, 2000, false, 0},
        {"at the same time on another row", 4, 0, 0, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        if (c.firstRow >= 0) {
            selectRow(c.firstRow);
            dropFromTray(0, fingerFor(c.firstAt, trayLoop(0), c.firstRow));
            ASSERT_EQ(mixer->samples().size(), 1u);
        }
        selectRow(c.secondRow);
        ASSERT_EQ(trayLoop(0), guitar);
        rt::Point to = c.secondAt < 0 ? rt::Point{mixer->timeToX(0) - 20, mixer->rowLine(0)}
                                      : fingerFor(c.secondAt, guitar, 0);
        const size_t before = mixer->samples().size();
        dropFromTray(0, to);
        EXPECT_FALSE(mixer->heldSample());
        EXPECT_EQ(mixer->samples().size(), before + (c.secondPlaced ? 1 : 0));
        EXPECT_EQ(mixer->modified(), c.secondPlaced || c.firstRow >= 0);
        if (c.secondPlaced) {
            EXPECT_EQ(mixer->song()->sampleList.back().startTime, c.secondStart);
            EXPECT_EQ(mixer->samples().back()->alpha, 1);
            EXPECT_TRUE(mixer->button(MixerScreen::SAVE)->isActive());
        }
        expectBlocksMatchSong();
        expectNoOverlap();
        EXPECT_EQ(mixer->timeline()->children().back(), mixer->playHead()) << "the playhead stays on top";
    }
}

TEST_F(MixerTest, ADropOutsideTheRowChangesNothing) {
    open();
    const double bandTop = mixer->rowLine(0) - mixer->bars()[0]->height() / 2;
    for (double y : {bandTop - mixer->sampleHeight() - 3, mixer->rowLine(2)}) {
        SCOPED_TRACE(y);
        dropFromTray(0, {W() / 2, y + mixer->sampleHeight() / 2});
        EXPECT_TRUE(mixer->samples().empty());
        EXPECT_TRUE(mixer->song()->sampleList.empty());
        EXPECT_FALSE(mixer->modified());
        EXPECT_FALSE(mixer->heldSample());
        EXPECT_FALSE(mixer->button(MixerScreen::SAVE)->isActive());
    }
    EXPECT_FALSE(PlayerData::instance().getSongDataById(mixer->song()->id));
}

// Moves of a block of the selected row, by whole beats along it or off it.
TEST_F(MixerTest, MovingABlockKeepsTheOverlapRuleAndDroppingItOffTheRowDeletesIt) {
    struct Case {
        const char* what;
        double beats;  // along the row
        double rows;   // up or down, in rows
        bool moved;    // to the new place
        bool kept;
    };
    const Case cases[] = {
        {"one beat right, over its own old span", 1, 0, true, true},
        {"one beat left, over its own old span", -1, 0, true, true},
        {"onto the next loop", 8, 0, false, true},
        {"above the row", 0, -1, false, false},
        {"below the row", 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two bass loops on the second row, two beats apart.
        const int loop = 13;
        const int length = SoundReference::instance().getSoundDataByID(loop)->length;
        open(zandrel::ScreenData(record(1, "Moves", {{loop, 2000}, {loop, 2000 + length + 2000}})));
        selectRow(1);
        const auto block = mixer->samples().front();
        const double x0 = block->x;
        const double step = 0.135 * H();
        // Two pixels past the beat line, which the block snaps back to.
        dragBlock(*block, c.beats * mixer->widthPerBeat() + 2, c.rows * step);
        EXPECT_FALSE(mixer->heldSample());
        if (!c.kept) {
            ASSERT_EQ(mixer->samples().size(), 1u);
            EXPECT_EQ(mixer->song()->sampleList.size(), 1u);
            EXPECT_EQ(block->parent(), nullptr);
            EXPECT_TRUE(mixer->modified());
            EXPECT_TRUE(mixer->button(MixerScreen::SAVE)->isActive()) << "one loop remains";
            continue;
        }
        ASSERT_EQ(mixer->samples().size(), 2u);
        const int start = sample(block->sampleID)->startTime;
        EXPECT_EQ(start, c.moved ? 2000 + static_cast<int>(c.beats * 500) : 2000);
        EXPECT_EQ(block->x, c.moved ? mixer->timeToX(start) : x0) << "a refused move goes back";
        EXPECT_EQ(mixer->modified(), c.moved);
        EXPECT_EQ(block->alpha, 1);
        expectBlocksMatchSong();
    }
    // Deleting the last block leaves nothing to save.
    open(zandrel::ScreenData(record(1, "One", {{0, 0}})));
    dragBlock(*mixer->samples().front(), 0, 0.135 * H());
    EXPECT_TRUE(mixer->samples().empty());
    EXPECT_TRUE(mixer->modified());
    EXPECT_FALSE(mixer->button(MixerScreen::SAVE)->isActive());
}

TEST_F(MixerTest, ATapOnABlockPreviewsItAndAPressOnAnotherRowsBlockScrolls) {
    open(zandrel::ScreenData(record(1, "Taps", {{0, 0}, {35, 0}})));
    const auto guitar = mixer->samples()[0], drums = mixer->samples()[1];
    pressAt(*guitar);
    EXPECT_EQ(guitar->parent(), mixer->timeline().get());
    EXPECT_EQ(sample(guitar->sampleID)->startTime, 0);
    EXPECT_EQ(guitar->alpha, 1);
    EXPECT_FALSE(mixer->modified());
    // The drum block (row 4 is not selected) scrolls the timeline instead.
    const rt::Point p = middleOf(*drums);
    input().pointerDown(p.x, p.y);
    frames(1);
    for (int i = 1; i <= 10; ++i) {
        input().pointerMove(p.x - 30 * i, p.y);
        frames(1);
    }
    input().pointerUp(p.x - 300, p.y);
    run(1);
    EXPECT_GT(mixer->scrollOffset(), 0);
    EXPECT_EQ(drums->parent(), mixer->timeline().get());
    EXPECT_EQ(sample(drums->sampleID)->startTime, 0);
}

// A tap previews a loop once, alone; choosing a row silences it.
TEST_F(MixerTest, TapsPreviewLoopsAndARowChoiceStopsThem) {
    rt::Audio& audio = rt::Audio::instance();
    audio.useManualOutput();
    audio.stopAll();
    auto voices = [&] { return audio.mixer().activeVoices(); };
    open(zandrel::ScreenData(record(1, "Preview", {{2, 0}})));
    pressAt(*mixer->sampleTab()->buttons()[0]);
    EXPECT_EQ(voices(), 1);
    EXPECT_EQ(mixer->samples().size(), 1u) << "a tap places nothing";
    EXPECT_FALSE(mixer->heldSample());
    pressAt(*mixer->samples().front());
    EXPECT_EQ(voices(), 1) << "the block's preview replaces the tray's";
    selectRow(3);
    EXPECT_EQ(voices(), 0);
}

TEST_F(MixerTest, TheTrayListsTheOwnedLoopsOfTheLastRowSelected) {
    open();
    PlayerData& p = PlayerData::instance();
    for (int type = 0; type < MixerScreen::ROWS; ++type) {
        SCOPED_TRACE(type);
        selectRow(type);
        int owned = 0;
        for (const auto* s : SoundReference::instance().getSoundListByInstrumentID(type)) owned += p.isSoundObtained(s->id);
        EXPECT_EQ(mixer->sampleTab()->shownCount(), owned);
        for (int k = 0; k < owned; ++k) {
            const auto& b = mixer->sampleTab()->buttons()[static_cast<size_t>(k)];
            EXPECT_EQ(SoundReference::instance().getSoundDataByID(b->tag)->instrumentID, type);
            EXPECT_TRUE(b->visible);
        }
    }
    // Three rows in quick succession: the tray ends on the third.
    for (int type : {1, 3, 5}) pressAt(*mixer->rowButtons()[static_cast<size_t>(type)]);
    run(1);
    EXPECT_EQ(mixer->sampleTab()->type(), 5);
    EXPECT_DOUBLE_EQ(mixer->sampleTab()->root()->x, mixer->sampleTab()->shownX());
}

// The tray's list follows a drag on its paper between its first button at
// the top slot and its last button's middle 50 units below the tray's top.
TEST_F(MixerTest, TheTraysListScrollsOnlyAsFarAsItsEnds) {
    open();
    const auto& tab = *mixer->sampleTab();
    ASSERT_EQ(tab.shownCount(), 3);
    const double s = H() / 640;
    const rt::Point origin{tab.root()->x, tab.root()->y};
    // On the paper right of the buttons, clear of them (the tray's origin is its right edge).
    const double x = origin.x - 20 * s;
    auto drag = [&](double fromY, double dy) {
        input().pointerDown(x, fromY);
        frames(1);
        for (int i = 1; i <= 10; ++i) {
            input().pointerMove(x, fromY + dy * i / 10);
            frames(1);
        }
        frames(60);
        input().pointerUp(x, fromY + dy);
        run(2);
    };
    const double lowest = tab.backgroundTop() + 50 * s - tab.lastPosition();
    drag(origin.y + tab.backgroundTop() + 400 * s, -380 * s);
    EXPECT_DOUBLE_EQ(tab.columnY(), lowest);
    drag(origin.y + tab.backgroundTop() + 20 * s, 380 * s);
    EXPECT_DOUBLE_EQ(tab.columnY(), tab.backgroundTop());
    EXPECT_TRUE(mixer->samples().empty()) << "no loop was picked up";
}

TEST_F(MixerTest, RandomFillReplacesTheSongWithTheFirstMinuteOfEveryOwnedRow) {
    struct Case {
        const char* what;
        Json song;
    };
    // A full song: every row covered to the end of the ruler with a loop of its own.
    zandrel::SongData full("Full", 2);
    for (int type = 0; type < MixerScreen::ROWS; ++type) {
        const auto* loop = SoundReference::instance().getSoundListByInstrumentID(type).front();
        for (int t = 0; t < 180000; t += loop->length) full.insertSample(t, loop->id);
    }
    const Case cases[] = {{"an empty song", record(1, "Empty", {})}, {"a full song", Json(full.getSongData())}};
    PlayerData& p = PlayerData::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(zandrel::ScreenData(c.song));
        const size_t before = mixer->samples().size();
        std::set<int> oldIds;
        for (const auto& b : mixer->samples()) oldIds.insert(b->sampleID);
        for (int round = 0; round < 2; ++round) {
            pressAt(*mixer->button(MixerScreen::RANDOM));
            run(0.7);
            EXPECT_EQ(popUpText(), Localization::getTranslation(MixerScreen::TEXT.warning));
            if (round == 0) {
                answer(false);
                EXPECT_EQ(mixer->samples().size(), before) << "No changes nothing";
                pressAt(*mixer->button(MixerScreen::RANDOM));
                run(0.7);
            }
            answer(true);
            EXPECT_TRUE(mixer->inputEnabled());
            EXPECT_TRUE(mixer->modified());
            EXPECT_TRUE(mixer->button(MixerScreen::SAVE)->isActive());
            expectBlocksMatchSong();
            expectNoOverlap();
            std::map<int, int> lastStart, reach;
            for (const auto& s : mixer->song()->sampleList) {
                EXPECT_FALSE(oldIds.count(s.id)) << "an earlier sample is left";
                EXPECT_TRUE(p.isSoundObtained(s.soundID));
                EXPECT_EQ(s.startTime % 125, 0);
                lastStart[s.instrumentID] = std::max(lastStart[s.instrumentID], s.startTime);
                reach[s.instrumentID] = std::max(reach[s.instrumentID], s.endTime + 1);
            }
            for (int type = 0; type < MixerScreen::ROWS; ++type) {
                SCOPED_TRACE(type);
                EXPECT_GE(reach[type], 60000) << "the first minute is covered";
                EXPECT_LT(lastStart[type], 61000);
            }
            oldIds.clear();
            for (const auto& b : mixer->samples()) oldIds.insert(b->sampleID);
        }
    }
}

}  // namespace

/*
 * Drives the note engine through RhythmFixture at chosen song times and checks what it releases,
 * where it draws and what it reports. The first half is table driven: a Script holds a chart and
 * its steps, and EngineScript replays them, comparing live notes and reports after each step.
 * RhythmMotion then looks at the notes themselves: their path, the pressed picture, drawing order,
 * reset and the pool. Two clocks are in play: frame() passes a song time to the feed and then to
 * the controller, while stepFrames() moves the app's clock, on which a pressed note's display time
 * runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "RhythmFixture.hpp"
#include "rhythm/RhythmObject.hpp"

using zandrel::NoteChartEntry;
using zandrel::RhythmObject;

namespace {

// A frame at a song time, or a tap on a lane; then the number of live notes
// and the reports made by this step.
struct Step {
    enum Kind { Frame, Tap } kind;
    int value;
    // Summed over lanes 1 to 4 by live(). A note that was tapped no longer counts, even while its
    // pressed picture is still on the layer.
    int liveAfter;
    std::vector<int> reported;
};
// Leaving out the reports is an expectation too: the step must then report nothing.
Step F(int t, int liveAfter, std::vector<int> reported = {}) { return {Step::Frame, t, liveAfter, std::move(reported)}; }
Step T(int lane, int liveAfter, std::vector<int> reported = {}) {
    return {Step::Tap, lane, liveAfter, std::move(reported)};
}

struct Script {
    const char* what;
    std::vector<NoteChartEntry> chart;
    std::vector<Step> steps;
    // GoogleTest finds this by argument lookup and prints the case's text for the parameter
    // instead of its raw bytes.
    friend void PrintTo(const Script& s, std::ostream* os) { *os << s.what; }
};

class EngineScript : public RhythmFixture, public ::testing::WithParamInterface<Script> {};

TEST_P(EngineScript, ReleasesJudgesAndReportsAsScripted) {
    const Script& s = GetParam();
    SCOPED_TRACE(s.what);
    start(s.chart);
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const Step& step = s.steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        // Cleared before the step acts, so a report made by an earlier step cannot satisfy or
        // spoil this comparison.
        reports.clear();
        if (step.kind == Step::Frame)
            frame(step.value);
        else
            controller->triggerChannel(step.value);
        // EXPECT rather than ASSERT, so the later steps still run and the trace shows each one
        // that differs.
        EXPECT_EQ(live(), step.liveAfter);
        std::vector<int> got;
        for (const Report& r : reports) got.push_back(r.timeDifference);
        EXPECT_EQ(got, step.reported);
    }
}

// The cases probe three limits around a note's st, with the fixture's lead of 1200: it is released
// once the time is greater than st - 1200, a tap counts from st - 300 on, and an untapped note
// reports itself once the time is greater than st + 300. For st 5000 that means 3801, 4700 and
// 5301 on whole milliseconds. Reported differences are st minus song time, so early taps are
// positive and late ones negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineScript,
    ::testing::Values(
        Script{"st 5000 is not released at exactly 3800 but just after",
               {{5000, 1}},
               {F(-3500, 0), F(3700, 0), F(3800, 0), F(3801, 1)}},
        Script{"st 5000 is released by a late first frame after 3800",
               {{5000, 1}},
               {F(-3500, 0), F(3799, 0), F(3816, 1), F(3832, 1)}},
        Script{"st 0 is released in the count-in after -1200 and is PERFECT at 0",
               {{0, 2}},
               {F(-3500, 0), F(-1200, 0), F(-1199, 1), F(0, 1), T(2, 0, {0})}},
        Script{"a tap 301 ms early does nothing and the note stays",
               {{5000, 2}},
               {F(-3500, 0), F(4000, 1), F(4699, 1), T(2, 1), F(4700, 1), T(2, 0, {300})}},
        Script{"two notes 100 ms apart in a lane need two taps",
               {{5000, 3}, {5100, 3}},
               {F(-3500, 0), F(4000, 2), F(5000, 2), T(3, 1, {0}), T(3, 0, {100})}},
        Script{"a tap judges the oldest note of its lane even when a newer one is on time",
               {{5000, 1}, {5290, 1}},
               {F(-3500, 0), F(4200, 2), F(5290, 2), T(1, 1, {-290}), T(1, 0, {0})}},
        Script{"an untapped note reports itself once, after st + 300",
               {{5000, 4}},
               {F(-3500, 0), F(4000, 1), F(5300, 1), F(5301, 0, {-301}), F(5400, 0), T(4, 0)}},
        Script{"a late first frame reports the difference of that frame",
               {{5000, 4}},
               {F(-3500, 0), F(4000, 1), F(5290, 1), F(5340, 0, {-340})}},
        Script{"lanes 1 and 4 at one st: released together, a tap on 1 judges only lane 1",
               {{5000, 1}, {5000, 4}},
               {F(-3500, 0), F(3800, 0), F(3801, 2), F(5000, 2), T(1, 1, {0}), T(2, 1), T(4, 0, {0})}},
        Script{"a tap on a lane without notes and on a lane outside 1 to 4 does nothing",
               {{5000, 1}},
               {F(-3500, 0), F(4000, 1), T(2, 1), T(0, 1), T(5, 1), F(5000, 1), T(1, 0, {0})}},
        Script{"several entries due in one frame are all released, each once",
               {{4000, 1}, {4100, 2}, {4200, 3}, {4300, 4}},
               {F(-3500, 0), F(3500, 4), F(3600, 4), T(1, 4)}}));

// The point the note's registration point should be at for motion fraction e.
double expectedX(int lane, double scale, double e, int originX) {
    // The cast drops the fraction toward zero. For lane 1 with originX 10 this is -45 - 10 * 0.3 =
    // -48.
    int corner = static_cast<int>(RhythmFixture::startX(lane) - originX * RhythmFixture::START_SCALE);
    // The corner's travel at full size, where the origin lies originX from the corner. Lane 1:
    // -240 + 48 - 10 = -202.
    int distance = RhythmFixture::targetX(lane) - corner - originX;
    // The origin's share grows with the note's scale. At e = 0 lane 1 gives -48 + 10 * 0.3 = -45,
    // its start; at e = 1 it gives -48 - 202 + 10 = -240, its target.
    return corner + distance * e + originX * scale;
}

class RhythmMotion : public RhythmFixture {
protected:
    // Takes the child index on the layer, not the lane or the release order; index 0 is the
    // rearmost child. The reference stays valid after the local pointer goes because the layer
    // holds the note.
    RhythmObject& note(int i) {
        auto n = std::dynamic_pointer_cast<RhythmObject>(layer->childAt(i));
        EXPECT_TRUE(n);
        return *n;
    }
};

TEST_F(RhythmMotion, EasesFromStartToTargetWithTruncatedCornersAndTheNoteFactor) {
    start({{5000, 1}});
    frame(-3500);
    frame(3790);  // not due yet
    frame(3800);
    frame(3810);  // released; its motion started at 3800, the previous update
    ASSERT_EQ(layer->numChildren(), 1);
    RhythmObject& n = note(0);
    // Origin of the fixture note: (10, 5).
    struct Probe {
        int t;
        double r;
    };
    // The journey lasts 5000 - 3800 = 1200 ms, so r is (t - 3800) / 1200: 4400 gives 0.5, and 5150
    // gives 1.125, which checks that the note moves on past its target instead of stopping there.
    for (Probe p : {Probe{3800, 0.0}, Probe{4400, 0.5}, Probe{5000, 1.0}, Probe{5150, 1.125}}) {
        SCOPED_TRACE(p.t);
        // Moves the notes without running the feed. The first probe, 3800, lies before the last
        // frame at 3810, so the position has to come from the given time and not from steps added
        // up.
        controller->update(p.t);
        double e = (p.r * p.r * p.r + p.r * p.r + p.r) * 0.333333;
        double scale = 0.3 + 0.7 * e;
        EXPECT_NEAR(n.scaleX, scale, 1e-12);
        EXPECT_NEAR(n.scaleY, scale, 1e-12);
        EXPECT_NEAR(n.x + n.xOffset(), expectedX(1, scale, e, 10), 1e-9);
        int cornerY = static_cast<int>(START_Y - 5 * START_SCALE);  // -501.5 truncates to -501, not -502
        EXPECT_EQ(cornerY, -501);
        EXPECT_NEAR(n.y + n.yOffset(), cornerY + (TARGET_Y - cornerY - 5) * e + 5 * scale, 1e-9);
        EXPECT_EQ(n.timeDifference(), 5000 - p.t);
    }
    // At the target time the factor leaves it just short of the target.
    controller->update(5000);
    // With r = 1 the factor makes e 0.999999, so lane 1 ends at about -239.9998 instead of -240.
    // The two checks together pin that small gap: near the target, yet not equal to it.
    EXPECT_LT(std::abs(n.x + n.xOffset() - targetX(1)), 0.01);
    EXPECT_NE(n.x + n.xOffset(), static_cast<double>(targetX(1)));
}

TEST_F(RhythmMotion, APressedNoteShowsItsSecondFrameWhereItWasForATenthOfASecond) {
    start({{5000, 3}});
    frame(-3500);
    frame(4000);
    frame(4990);
    RhythmObject& n = note(0);
    double regX = n.x + n.xOffset();
    double regY = n.y + n.yOffset();
    double scale = n.scaleX;
    auto firstPicture = n.bitmapData();
    controller->triggerChannel(3);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].timeDifference, 10);
    // Reports carry whole numbers, cut toward zero from the registration point as it was at the
    // tap.
    EXPECT_EQ(reports[0].x, static_cast<int>(regX));
    EXPECT_EQ(reports[0].y, static_cast<int>(regY));
    // Pressed picture (30 x 16), the registration point kept, no longer moving.
    ASSERT_EQ(layer->numChildren(), 1);
    EXPECT_NE(n.bitmapData(), firstPicture);
    EXPECT_EQ(n.bitmapData()->width(), 30);
    EXPECT_NEAR(n.x + n.xOffset(), regX, 1e-9);
    EXPECT_NEAR(n.y + n.yOffset(), regY, 1e-9);
    // The offset now comes from the pressed picture's origin, 16, instead of the first picture's
    // 10. Since the registration point stays put, n.x itself has to shift by the difference.
    EXPECT_NEAR(n.xOffset(), 16 * scale, 1e-9);
    // Only song time advances here. The display time runs on the app's clock, so the note is still
    // out and 19 of the 20 pooled notes are idle.
    frame(5100);
    EXPECT_NEAR(n.x + n.xOffset(), regX, 1e-9);
    EXPECT_EQ(controller->idleCount(), 19);
    stepFrames(5, 16);  // 80 ms: still showing
    EXPECT_EQ(layer->numChildren(), 1);
    stepFrames(2, 16);  // past 100 ms
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_EQ(controller->idleCount(), 20);
}

TEST_F(RhythmMotion, ASelfReportedNoteLeavesAtOnceWithoutThePressedPicture) {
    start({{5000, 2}});
    frame(-3500);
    frame(4000);
    frame(5200);
    auto picture = note(0).bitmapData();
    // A plain pointer is enough to look at the note after it has left the layer, because the pool
    // keeps it.
    RhythmObject* raw = &note(0);
    frame(5301);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_EQ(controller->idleCount(), 20);
    EXPECT_EQ(raw->bitmapData(), picture);
}

TEST_F(RhythmMotion, NewerNotesAreDrawnBehindOlderOnes) {
    // The notes fall due after 3800, 3900 and 4000, so each of the three later frames releases
    // exactly one, and the order of release is lanes 1, 2, 3.
    start({{5000, 1}, {5100, 2}, {5200, 3}});
    frame(-3500);
    frame(3850);
    frame(3950);
    frame(4050);
    ASSERT_EQ(layer->numChildren(), 3);
    EXPECT_EQ(note(0).channel(), 3);
    EXPECT_EQ(note(2).channel(), 1);
}

TEST_F(RhythmMotion, AfterResetNothingIsLiveAndTheNextNoteStartsAtTheFirstFramesTime) {
    // With the lead of 1200 the last of these is due after 1000, so the frame at 1001 has all
    // three live when the reset comes.
    start({{2000, 1}, {2100, 2}, {2200, 4}});
    frame(-3500);
    frame(1001);
    ASSERT_EQ(live(), 3);
    controller->reset();
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_EQ(controller->idleCount(), 20);

    // The restart: the feed rewound, the clock back in the count-in.
    start({{-2000, 1}});
    frame(-3500);  // first frame: nothing due (-2000 - 1200 = -3200)
    EXPECT_EQ(live(), 0);
    frame(-3184);  // second frame: released, motion measured from -3500
    ASSERT_EQ(live(), 1);
    // Halfway from -3500 to -2000: r = 0.5.
    controller->update(-2750);
    double e = (0.125 + 0.25 + 0.5) * 0.333333;
    RhythmObject& n = note(0);
    EXPECT_NEAR(n.x + n.xOffset(), expectedX(1, n.scaleX, e, 10), 1e-9);
    EXPECT_NEAR(n.scaleX, 0.3 + 0.7 * e, 1e-12);
}

TEST_F(RhythmMotion, APressedNoteReturnsToThePoolByItselfAfterAReset) {
    start({{5000, 1}});
    frame(-3500);
    frame(4000);
    frame(5000);
    controller->triggerChannel(1);
    controller->reset();
    // The reset clears live notes, but a pressed one keeps its picture and stays out of the pool
    // until its 100 ms are over; 7 frames of 16 ms make 112.
    EXPECT_EQ(controller->idleCount(), 19);
    EXPECT_EQ(layer->numChildren(), 1);
    stepFrames(7, 16);
    EXPECT_EQ(controller->idleCount(), 20);
    EXPECT_EQ(layer->numChildren(), 0);
}

TEST_F(RhythmMotion, ANoteWithNoTimeToTravelStandsAtItsTargetWithoutDividingByZero) {
    // The entries below skip the feed and go straight to the controller, so their travel times are
    // 0 - 0 = 0 and -40 - 0 = -40.
    controller->reset();  // current time 0
    controller->pushRhythm({0, 2});
    controller->pushRhythm({-40, 3});
    controller->update(0);
    for (int i = 0; i < 2; ++i) {
        RhythmObject& n = note(i);
        SCOPED_TRACE(n.channel());
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.scaleX));
        EXPECT_LT(std::abs(n.x + n.xOffset() - targetX(n.channel())), 0.01);
    }
    controller->triggerChannel(2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].timeDifference, 0);
    EXPECT_EQ(reports[0].x, targetX(2) + 1);  // just short of -80, truncated toward zero
}

TEST_F(RhythmMotion, MoreThanTwentyLiveNotesGrowThePoolWhichKeepsThem) {
    std::vector<NoteChartEntry> chart;
    // The last st is 4270, due after 3070, so one frame at 3100 releases all 28, eight more than
    // the pool starts with.
    for (int i = 0; i < 28; ++i) chart.push_back({4000 + 10 * i, 1 + i % 4});
    start(chart);
    frame(-3500);
    frame(3100);
    EXPECT_EQ(live(), 28);
    EXPECT_EQ(controller->notesMade(), 28);
    EXPECT_EQ(controller->idleCount(), 0);
    frame(5000);  // all late
    EXPECT_EQ(reports.size(), 28u);
    EXPECT_EQ(controller->idleCount(), 28);
    // A second run takes them from the pool.
    start(chart);
    // The idle notes of the first run cover the whole chart, so notesMade() must stay at 28.
    frame(-3500);
    frame(3100);
    EXPECT_EQ(live(), 28);
    EXPECT_EQ(controller->notesMade(), 28);
}

TEST_F(RhythmMotion, ALaneNotInTheTableTakesNoNote) {
    // Drops the four lanes that SetUp entered, leaving lane 2 without an entry.
    zandrel::ChannelReference::cleanUp();
    // The start scale is left out, and the lane then reads 1.
    zandrel::ChannelReference::instance().addChannelData(0, -500, 0, -100, 1);
    controller->pushRhythm({5000, 2});
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(controller->idleCount(), 20);
    EXPECT_EQ(zandrel::ChannelReference::instance().getChannelInfo(2), nullptr);
    ASSERT_NE(zandrel::ChannelReference::instance().getChannelInfo(1), nullptr);
    EXPECT_EQ(zandrel::ChannelReference::instance().getChannelInfo(1)->startScale, 1);
}

TEST_F(RhythmMotion, RemoveDropsAPressedNoteWhoseTimeHasNotRunOut) {
    // The second note is due after 4300, so at 4400 both are live. After the tap at 5000 the layer
    // holds one pressed and one moving note, and remove() has to take both.
    start({{5000, 1}, {5500, 2}});
    frame(-3500);
    frame(4400);
    frame(5000);
    controller->triggerChannel(1);
    controller->remove();
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_EQ(controller->idleCount(), 0);
    stepFrames(10, 16);  // the pending call must not touch the removed pool
    EXPECT_EQ(controller->idleCount(), 0);
    // After remove() the controller accepts no more notes: a push is ignored instead of filling
    // the pool anew.
    controller->pushRhythm({6000, 1});
    EXPECT_EQ(layer->numChildren(), 0);
}

}  // namespace

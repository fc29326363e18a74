#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GigFixture.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::NoteChartEntry;
using zandrel::ScoreReference;

namespace {

// A whole franchise song played as the gig plays it: a 3.5 s count-in, then
// frames about 16 ms apart on a manual clock.
class FranchiseRun : public GigFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        GigFixture::SetUp();
        const zandrel::SoundData* song = zandrel::SoundReference::instance().getSoundDataByID(GetParam());
        ASSERT_NE(song, nullptr);
        chart = song->beatList;
        length = song->length;
        ASSERT_FALSE(chart.empty());
    }

    // Plays the song; with `tap`, a frame falls on each note's st and taps its lane.
    void play(bool tap) {
        start(chart);
        tracker.resetScores();
        size_t nextTap = 0;
        int previous = -3500;
        for (int t = -3500; t <= length + 1000;) {
            gigFrame(t, t - previous);
            while (tap && nextTap < chart.size() && chart[nextTap].st == t)
                controller->triggerChannel(chart[nextTap++].ch);
            previous = t;
            t += 16;
            if (tap && nextTap < chart.size() && chart[nextTap].st < t) t = chart[nextTap].st;
        }
    }

    std::vector<NoteChartEntry> chart;
    int length = 0;
};

TEST_P(FranchiseRun, EveryNoteTappedOnItsFrameIsPerfect) {
    play(true);
    int n = static_cast<int>(chart.size());
    std::vector<int> diffs;
    for (const Report& r : reports) diffs.push_back(r.timeDifference);
    EXPECT_EQ(diffs, std::vector<int>(chart.size(), 0));
    EXPECT_EQ(tracker.getScoreCount(ScoreReference::PERFECT), n);
    EXPECT_EQ(tracker.getHighestComboCount(), n);
    EXPECT_EQ(tracker.getFinalPercentage(), 100);
    long long score = 0;
    for (int combo = 1; combo <= n; ++combo) score += 200LL * (combo / 10 + 1);
    EXPECT_EQ(tracker.currentScore(), score);
    // A new profile: E = T = 2, a clean run, 100 percent.
    EXPECT_EQ(tracker.getFinalScore(), static_cast<int>(static_cast<double>(score) * 1.02 * 1.02 * 1.2 * 1.2));
    EXPECT_EQ(live(), 0);
    EXPECT_EQ(controller->idleCount(), controller->notesMade());
}

TEST_P(FranchiseRun, WithoutTapsEveryNoteReportsItselfAsAMissExactlyOnce) {
    play(false);
    ASSERT_EQ(reports.size(), chart.size());
    std::map<std::pair<int, int>, int> expected;
    for (const NoteChartEntry& e : chart) ++expected[{e.st, e.ch}];
    std::map<std::pair<int, int>, int> seen;
    for (size_t i = 0; i < reports.size(); ++i) {
        const Report& r = reports[i];
        EXPECT_LT(r.timeDifference, -300);
        EXPECT_GE(r.timeDifference, -316);  // the first frame after st + 300
        // The note's lane from where it was reported: past its target, on its side.
        int lane = r.x < targetX(2) - 80 ? 1 : r.x < 0 ? 2 : r.x < targetX(3) + 80 ? 3 : 4;
        ++seen[{reportTimes[i] + r.timeDifference, lane}];
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tracker.getScoreCount(ScoreReference::MISS), static_cast<int>(chart.size()));
    EXPECT_EQ(tracker.currentScore(), 0);
    EXPECT_EQ(tracker.getFinalPercentage(), 0);
    EXPECT_EQ(live(), 0);
}

INSTANTIATE_TEST_SUITE_P(Songs, FranchiseRun, ::testing::Range(-11, 0),
                         [](const auto& p) { return "Song" + std::to_string(-p.param); });

}  // namespace

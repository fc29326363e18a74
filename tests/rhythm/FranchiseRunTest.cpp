#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../score/GigProfile.hpp"
#include "RhythmFixture.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/app/Assets.hpp"
#include "score/ScoreDisplayHandler.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::NoteChartEntry;
using zandrel::ScoreReference;

namespace {

// A whole franchise song played as the gig plays it: a 3.5 s count-in, frames
// about 16 ms apart on a manual clock, the feed, the notes and the pop-ups
// updated in that order, and every report graded and tallied.
class FranchiseRun : public RhythmFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        RhythmFixture::SetUp();
        profile = std::make_unique<GigProfile>();
        zandrel::Localization::setStore(&rt::KeyValueStore::instance());
        zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        zandrel::Localization::setLanguage(zandrel::Localization::EN);
        popUps = std::make_unique<zandrel::ScoreDisplayHandler>(layer);
        const zandrel::SoundData* song = zandrel::SoundReference::instance().getSoundDataByID(GetParam());
        ASSERT_NE(song, nullptr);
        chart = song->beatList;
        length = song->length;
        ASSERT_FALSE(chart.empty());
    }
    void TearDown() override {
        popUps.reset();
        zandrel::Localization::setStore(nullptr);
        RhythmFixture::TearDown();
        profile.reset();
    }

    // Plays the song; with `tap`, taps each note's lane in the frame at its st.
    void play(bool tap) {
        start(chart);
        tracker.resetScores();
        size_t nextTap = 0;
        int t = -3500;
        int previous = t;
        while (t <= length + 1000) {
            app->step(t - previous);
            frame(t);
            popUps->update();
            while (tap && nextTap < chart.size() && chart[nextTap].st == t)
                controller->triggerChannel(chart[nextTap++].ch);
            previous = t;
            t += 16;
            // A frame falls exactly on the next note to tap.
            if (tap && nextTap < chart.size() && chart[nextTap].st < t) t = chart[nextTap].st;
        }
    }

    void judged(int d, int x, int y) {
        int grade = ScoreReference::getScore(d);
        popUps->showScore(grade, x, std::min(y, 0));
        tracker.addScoreCount(grade);
    }

    std::unique_ptr<GigProfile> profile;
    std::unique_ptr<zandrel::ScoreDisplayHandler> popUps;
    zandrel::ScoreTracker tracker;
    std::vector<NoteChartEntry> chart;
    int length = 0;
};

TEST_P(FranchiseRun, EveryNoteTappedOnItsFrameIsPerfect) {
    play(true);
    int n = static_cast<int>(chart.size());
    std::vector<int> diffs;
    for (const Report& r : reports) {
        judged(r.timeDifference, r.x, r.y);
        diffs.push_back(r.timeDifference);
    }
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
    std::vector<int> reportTimes;
    int t = 0;
    controller = std::make_unique<zandrel::RhythmController>(
        [&](int d, int x, int y) {
            reports.push_back({d, x, y});
            reportTimes.push_back(t);
        },
        layer);
    // The same run, remembering the song time of each report.
    start(chart);
    for (t = -3500; t <= length + 1000; t += 16) {
        app->step(16);
        frame(t);
    }
    ASSERT_EQ(reports.size(), chart.size());
    std::map<std::pair<int, int>, int> expected;
    for (const NoteChartEntry& e : chart) ++expected[{e.st, e.ch}];
    std::map<std::pair<int, int>, int> seen;
    for (size_t i = 0; i < reports.size(); ++i) {
        const Report& r = reports[i];
        judged(r.timeDifference, r.x, r.y);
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

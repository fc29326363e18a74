#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AllocationCounter.hpp"
#include "GigFixture.hpp"

using zandrel::NoteChartEntry;
using zandrel::ScoreReference;

namespace {

// A dense chart: a note every 40 ms, chords every fifth beat.
std::vector<NoteChartEntry> denseChart() {
    std::vector<NoteChartEntry> chart;
    for (int i = 0; i < 400; ++i) {
        int st = 500 + 40 * i;
        chart.push_back({st, 1 + i % 4});
        if (i % 5 == 0) chart.push_back({st, 1 + (i + 2) % 4});
    }
    return chart;
}

class SteadyPlay : public GigFixture {
protected:
    // One run; taps every third note 30 ms late, the rest go by. Returns the
    // allocations made inside the frame updates.
    size_t run(const std::vector<NoteChartEntry>& chart) {
        start(chart);
        tracker.resetScores();
        reports.clear();
        reportTimes.clear();
        reports.reserve(chart.size());
        reportTimes.reserve(chart.size());
        size_t allocations = 0;
        size_t next = 0;
        for (int t = -3500; t <= chart.back().st + 3000; t += 16) {
            app->step(16);  // the pressed notes' timer
            {
                AllocationCounter counter;
                now = t;
                frame(t);
                popUps->update();
                allocations += counter.count();
            }
            while (next < chart.size() && chart[next].st + 30 <= t) {
                if (next % 3 == 0) controller->triggerChannel(chart[next].ch);
                ++next;
            }
        }
        return allocations;
    }
};

TEST_F(SteadyPlay, FramesAllocateNothingOnceThePoolsHaveGrown) {
    auto chart = denseChart();
    run(chart);  // the first run grows the pools to what the chart needs
    int notes = controller->notesMade();
    int words = popUps->popUpsMade();
    EXPECT_GT(notes, zandrel::RhythmController::POOL_SIZE);
    EXPECT_GT(words, zandrel::ScoreDisplayHandler::POOL_SIZE);
    EXPECT_GT(tracker.getScoreCount(ScoreReference::MISS), 0);
    EXPECT_GT(tracker.getScoreCount(ScoreReference::BAD) + tracker.getScoreCount(ScoreReference::GOOD) +
                  tracker.getScoreCount(ScoreReference::GREAT),
              0);

    EXPECT_EQ(run(chart), 0u);
    EXPECT_EQ(controller->notesMade(), notes);
    EXPECT_EQ(popUps->popUpsMade(), words);
}

TEST_F(SteadyPlay, TheCounterSeesAnAllocation) {
    AllocationCounter counter;
    auto p = std::make_unique<int>(3);
    EXPECT_EQ(counter.count(), 1u);
}

}  // namespace

/*
 * Pins the scoring arithmetic from a timing difference to a grade, from grades to points, combo
 * and percentage, and from a finished run to the final score. Runs are written as lists of grades,
 * joined with +, and fed in order to a fresh tracker. The final score also depends on the equipped
 * models and training levels in the shared PlayerData, so those cases hold a temporary guest
 * profile.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GigProfile.hpp"
#include "instruments/InstrumentReference.hpp"
#include "score/ScoreReference.hpp"
#include "score/ScoreTracker.hpp"

using zandrel::InstrumentReference;
using zandrel::ScoreReference;
using zandrel::ScoreTracker;

namespace {

constexpr int P = ScoreReference::PERFECT;
constexpr int GR = ScoreReference::GREAT;
constexpr int GO = ScoreReference::GOOD;
constexpr int B = ScoreReference::BAD;
constexpr int M = ScoreReference::MISS;

TEST(ScoreReference, EveryWindowBoundIsInclusiveAndOnlyTheSizeCounts) {
    // The smallest int has no positive counterpart, so simply dropping its sign would overflow; it
    // must still grade as MISS.
    const std::pair<int, int> cases[] = {
        {0, P},     {20, P},    {-20, P},   {21, GR},  {-21, GR}, {50, GR},  {-50, GR},  {51, GO},
        {-51, GO},  {120, GO},  {-120, GO}, {121, B},  {-121, B}, {300, B},  {-300, B},  {301, M},
        {-301, M},  {100000, M}, {-2147483647 - 1, M}, {2147483647, M},
    };
    for (auto [d, grade] : cases) EXPECT_EQ(ScoreReference::getScore(d), grade) << d;
}

TEST(ScoreReference, PointsAndPercentagesPerGradeAndZeroForOtherValues) {
    struct Row {
        int grade, points, percentage;
    };
    // -1 and 5 are the nearest values on either side of the valid grades 0 to 4.
    for (Row r : {Row{P, 200, 100}, Row{GR, 100, 90}, Row{GO, 50, 50}, Row{B, 5, 10}, Row{M, 0, 0}, Row{-1, 0, 0},
                  Row{5, 0, 0}, Row{99, 0, 0}}) {
        EXPECT_EQ(ScoreReference::getEquivalentValue(r.grade), r.points) << r.grade;
        EXPECT_EQ(ScoreReference::getPercentage(r.grade), r.percentage) << r.grade;
    }
}

ScoreTracker run(const std::vector<int>& grades) {
    ScoreTracker t;
    for (int g : grades) t.addScoreCount(g);
    return t;
}
std::vector<int> times(int n, int grade) { return std::vector<int>(static_cast<size_t>(n), grade); }
// Appends the right side to a copy of the left, so order is kept; the combo, and with it the
// score, depends on that order.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Tally {
    const char* what;
    std::vector<int> grades;
    int score;
    int combo;
    int highest;
    int percentage;
    // GoogleTest finds this function by argument lookup and names a failing case by its
    // description.
    friend void PrintTo(const Tally& t, std::ostream* os) { *os << t.what; }
};

class Tallies : public ::testing::TestWithParam<Tally> {};

TEST_P(Tallies, ScoreComboAndPercentage) {
    const Tally& c = GetParam();
    SCOPED_TRACE(c.what);
    ScoreTracker t = run(c.grades);
    EXPECT_EQ(t.currentScore(), c.score);
    EXPECT_EQ(t.getCurrentComboCount(), c.combo);
    EXPECT_EQ(t.getHighestComboCount(), c.highest);
    EXPECT_EQ(t.getFinalPercentage(), c.percentage);
    int counted = 0;
    int valid = 0;
    for (int g = 0; g < ScoreReference::GRADE_COUNT; ++g) counted += t.getScoreCount(g);
    // Values that are no grade must not be counted, so the tracker's counts add up to the valid
    // entries only.
    for (int g : c.grades) valid += g >= 0 && g < ScoreReference::GRADE_COUNT;
    EXPECT_EQ(counted, valid);
}

// Points are doubled from the tenth note of a combo and tripled from the twentieth, so 25 PERFECT
// give 1800 + 4000 + 3600 = 9400. The percentage is the average over the judged notes, cut to a
// whole number: 19 PERFECT, a BAD and a PERFECT give 2010 / 21 = 95.7, hence 95.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tallies,
    ::testing::Values(
        Tally{"nothing judged", {}, 0, 0, 0, 0},
        Tally{"25 PERFECT from the start", times(25, P), 9 * 200 + 10 * 400 + 6 * 600, 25, 25, 100},
        Tally{"the tenth note of a combo counts double", times(10, GO), 9 * 50 + 100, 10, 10, 50},
        Tally{"a BAD after a combo of 19 scores 5 and the next PERFECT 200 again",
              times(19, P) + std::vector<int>{B, P}, 9 * 200 + 10 * 400 + 5 + 200, 1, 19, 95},
        Tally{"a MISS scores nothing and breaks the combo", times(12, GR) + std::vector<int>{M, GR},
              9 * 100 + 3 * 200 + 0 + 100, 1, 12, 83},
        Tally{"5 PERFECT 3 GREAT 1 GOOD 1 MISS", times(5, P) + times(3, GR) + std::vector<int>{GO, M}, 1350, 0, 9, 82},
        Tally{"2 PERFECT 1 BAD", std::vector<int>{P, P, B}, 405, 0, 2, 70},
        Tally{"1 PERFECT 2 GOOD truncates 66.67", std::vector<int>{P, GO, GO}, 300, 3, 3, 66},
        Tally{"values that are no grade change nothing", std::vector<int>{P, -1, 5, P}, 400, 2, 2, 100}));

TEST(ScoreTracker, ResetStartsTheNextRunEmpty) {
    // Leaves a score, a highest combo of 15 and counts in three grades, so the reset has something
    // to clear.
    ScoreTracker t = run(times(15, P) + std::vector<int>{B, M});
    t.resetScores();
    EXPECT_EQ(t.currentScore(), 0);
    EXPECT_EQ(t.getCurrentComboCount(), 0);
    EXPECT_EQ(t.getHighestComboCount(), 0);
    EXPECT_EQ(t.getFinalPercentage(), 0);
    for (int g = 0; g < ScoreReference::GRADE_COUNT; ++g) EXPECT_EQ(t.getScoreCount(g), 0);
    t.addScoreCount(P);
    EXPECT_EQ(t.currentScore(), 200);
}

class FinalScore : public ::testing::Test {
protected:
    GigProfile profile;
};

// Six models of required level 1 give 6 / 3 = 2 percent, and six training levels of 1 give another
// 2. The product is 14082.85 and is cut, not rounded.
TEST_F(FinalScore, ANewProfileRaisesACleanPerfectRunBy2And2PercentAndBoth20PercentBonuses) {
    ScoreTracker t = run(times(25, P));
    ASSERT_EQ(t.currentScore(), 9400);
    // 9400 x 1.02 x 1.02 x 1.2 x 1.2
    EXPECT_EQ(t.getFinalScore(), 14082);
}

TEST_F(FinalScore, EquippedModelsAndTrainingLevelsCountInThirds) {
    // Required levels 4 + 1 x 5 = 9 -> E = 3; training levels 6 + 9 = 15 -> T = 5.
    GigProfile::equip(InstrumentReference::DRUMS, InstrumentReference::DRUMS * 10 + 3);
    auto& p = zandrel::PlayerData::instance();
    ASSERT_EQ(p.getEquippedInstrument(InstrumentReference::DRUMS), InstrumentReference::DRUMS * 10 + 3);
    for (int i = 0; i < 5; ++i) p.levelUpInstrument(InstrumentReference::KEYBOARD);
    for (int i = 0; i < 4; ++i) p.levelUpInstrument(InstrumentReference::TAMBOURINE);
    // 1000 points, 82 percent, one MISS.
    ScoreTracker t = run(std::vector<int>{M} + times(3, P) + times(4, GR));
    ASSERT_EQ(t.currentScore(), 1000);
    ASSERT_EQ(t.getFinalPercentage(), 82);
    // 1000 x 1.03 x 1.05 x 1 x 1.164
    EXPECT_EQ(t.getFinalScore(), 1258);

    // A second model of required level 4: 4 + 4 + 1 x 4 = 12 -> E = 4.
    GigProfile::equip(InstrumentReference::KEYBOARD, InstrumentReference::KEYBOARD * 10 + 3);
    // The run is not repeated: the equipped models are read when the final score is asked for.
    EXPECT_EQ(t.getFinalScore(), 1271);  // 1000 x 1.04 x 1.05 x 1 x 1.164
}

TEST_F(FinalScore, TheBestBandAtTheTopGetsBoth20PercentFactors) {
    auto& p = zandrel::PlayerData::instance();
    for (int type = 0; type < InstrumentReference::TYPE_COUNT; ++type) {
        GigProfile::equip(type, type * 10 + 9);
        // Nine raises take each type from level 1 to 10, together 60, and a third of that is the
        // full 20 percent.
        for (int i = 0; i < 9; ++i) p.levelUpInstrument(type);
    }
    ScoreTracker t = run(times(25, P));
    // 9400 x 1.2 x 1.2 x 1.2 x 1.2
    EXPECT_EQ(t.getFinalScore(), 19491);
    ScoreTracker none;
    // With no notes the score is 0, and no factor can raise it.
    EXPECT_EQ(none.getFinalScore(), 0);
}

}  // namespace

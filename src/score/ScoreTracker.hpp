#pragma once

#include <array>

#include "score/ScoreReference.hpp"

namespace zandrel {

// The tally of one run: counts per grade, combo, running and final score.
class ScoreTracker {
public:
    ScoreTracker() = default;

    // Counts one judged note; a value that is no grade changes nothing.
    void addScoreCount(int grade);
    int getScoreCount(int grade) const;
    int getCurrentComboCount() const { return _combo; }
    int getHighestComboCount() const { return _highestCombo; }
    int currentScore() const { return _score; }
    void resetScores();

    // The weighted share of the judged notes, truncated; 0 when none was judged.
    int getFinalPercentage() const;
    // The running score raised by the band's equipped instruments and
    // training levels (from the loaded profile), by a clean run and by the
    // percentage; truncated.
    int getFinalScore() const;

private:
    std::array<int, ScoreReference::GRADE_COUNT> _counts{};
    int _combo = 0;
    int _highestCombo = 0;
    int _score = 0;
};

}  // namespace zandrel

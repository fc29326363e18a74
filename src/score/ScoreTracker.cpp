/*
 * Tallies the grades of a run and works out its score. addScoreCount keeps counts, combo and
 * running score in step as notes arrive; the final figures are computed from them on request and
 * change nothing here.
 */
#include "score/ScoreTracker.hpp"

#include "instruments/InstrumentReference.hpp"
#include "player/PlayerData.hpp"

namespace zandrel {

void ScoreTracker::addScoreCount(int grade) {
    if (grade < 0 || grade >= ScoreReference::GRADE_COUNT) return;
    ++_counts[static_cast<size_t>(grade)];
    if (grade == ScoreReference::PERFECT || grade == ScoreReference::GREAT || grade == ScoreReference::GOOD) {
        // Raised before the score below uses it: a tenth GREAT in a row earns 100 * 2 = 200.
        ++_combo;
        if (_combo > _highestCombo) _highestCombo = _combo;
    } else {
        // Reset before scoring, so a BAD earns its 5 points at the single multiple.
        _combo = 0;
    }
    // One more multiple for every full ten of combo, counting this note.
    _score += ScoreReference::getEquivalentValue(grade) * (static_cast<int>(_combo * 0.1) + 1);
}

int ScoreTracker::getScoreCount(int grade) const {
    if (grade < 0 || grade >= ScoreReference::GRADE_COUNT) return 0;
    return _counts[static_cast<size_t>(grade)];
}

void ScoreTracker::resetScores() {
    _counts.fill(0);
    _combo = 0;
    _highestCombo = 0;
    _score = 0;
}

int ScoreTracker::getFinalPercentage() const {
    long long weighted = 0;
    long long judged = 0;
    for (int g = 0; g < ScoreReference::GRADE_COUNT; ++g) {
        weighted += static_cast<long long>(ScoreReference::getPercentage(g)) * _counts[static_cast<size_t>(g)];
        judged += _counts[static_cast<size_t>(g)];
    }
    // Three PERFECT and one MISS give 300 / 4 = 75.
    return judged == 0 ? 0 : static_cast<int>(weighted / judged);
}

int ScoreTracker::getFinalScore() const {
    const PlayerData& profile = PlayerData::instance();
    const InstrumentReference& catalogue = InstrumentReference::instance();
    int requiredSum = 0;
    int levelSum = 0;
    for (int type = 0; type < InstrumentReference::TYPE_COUNT; ++type) {
        if (const InstrumentData* model = catalogue.getInstrumentDataByID(profile.getEquippedInstrument(type)))
            requiredSum += model->levelRequired;
        levelSum += profile.getInstrumentLevel(type);
    }
    // Whole division: a sum of 10 gives 3, which raises the score by 3 percent.
    int e = requiredSum / 3;
    int t = levelSum / 3;
    bool clean = getScoreCount(ScoreReference::BAD) == 0 && getScoreCount(ScoreReference::MISS) == 0;
    double result = _score;
    result *= 1 + e / 100.0;
    result *= 1 + t / 100.0;
    result *= clean ? 1.2 : 1.0;
    // 100 percent adds a fifth. From 1000, with e 10, t 5 and a clean run: 1000 * 1.1 * 1.05 * 1.2
    // * 1.2 = 1663.2, returned as 1663.
    result *= 1 + getFinalPercentage() / 500.0;
    return static_cast<int>(result);
}

}  // namespace zandrel

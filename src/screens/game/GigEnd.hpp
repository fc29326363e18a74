#pragma once

#include <cstdint>

namespace zandrel {

class ScoreTracker;

// What a gig leaves in the profile, one save per way it ends. At the end of
// its song: the equipped score item used, the pay, the fame, the assignments
// the run completes, the day that passes (interest and album sales) and the
// achievements then met. Left midway: the fame it costs and the day.
class GigEnd {
public:
    struct Run {
        int64_t score = 0;  // the tracker's final score, before the score item
        int percentage = 0;
        int goodNotes = 0;  // perfect, great and good
        int misses = 0;
        bool countsForAssignments = false;  // franchise songs only
    };
    struct Outcome {
        bool stored = false;
        int64_t finalScore = 0;
        int64_t pay = 0;
        double fameBefore = 0;
        double fameAfter = 0;
    };

    static Run runOf(const ScoreTracker& tracker, bool countsForAssignments);
    // The figures are those of the run whether or not they were stored;
    // when not, the profile is as it was before.
    static Outcome settle(const Run& run);
    // Takes the equipped score item (one unit) and gives the score with its bonus.
    static int64_t useScoreItem(int64_t score);
    // The venue's fame lost and the day passed; false, with nothing changed,
    // when the profile cannot be written.
    static bool leave();
};

}  // namespace zandrel

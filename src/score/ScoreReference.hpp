#pragma once

#include <cstdint>

namespace zandrel {

// The hit grades with their windows, points and percentages.
class ScoreReference {
public:
    enum : int { PERFECT, GREAT, GOOD, BAD, MISS, GRADE_COUNT };

    // Inclusive bounds of abs(time difference) in ms. badDelay is also the
    // rhythm engine's limit for an early tap and for a late note.
    static constexpr int perfectDelay = 20;
    static constexpr int greatDelay = 50;
    static constexpr int goodDelay = 120;
    static constexpr int badDelay = 300;

    // Time difference (target - song time, ms) -> grade.
    static int getScore(int timeDifference);
    // 200, 100, 50, 5, 0; 0 for anything else.
    static int getEquivalentValue(int grade);
    // 100, 90, 50, 10, 0; 0 for anything else.
    static int getPercentage(int grade);
    // The localisation id of the grade's word, or "" for anything else.
    static const char* getWord(int grade);
    // 0xRRGGBB of the grade's word; black for anything else.
    static uint32_t getColour(int grade);
};

}  // namespace zandrel

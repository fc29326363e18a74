/*
 * Grades a note by how far off it was and looks up what a grade is worth. getScore yields the
 * index into one table; the getters read its row through grade(), whose null for an unknown index
 * becomes 0 or an empty word.
 */
#include "score/ScoreReference.hpp"

#include <cstdlib>

namespace zandrel {

namespace {

struct Grade {
    int points;
    int percentage;
    const char* word;  // the localisation id
    uint32_t colour;
};

// Rows stand in the order of the grade enum, since the grade is the index.
constexpr Grade GRADES[ScoreReference::GRADE_COUNT] = {
    {200, 100, "vtStr358", 0x0000FF}, {100, 90, "vtStr228", 0x00CC00}, {50, 50, "vtStr226", 0xCCCC00},
    {5, 10, "vtStr044", 0xFF0000},    {0, 0, "vtStr312", 0x909090},
};

const Grade* grade(int g) { return g >= 0 && g < ScoreReference::GRADE_COUNT ? &GRADES[g] : nullptr; }

}  // namespace

int ScoreReference::getScore(int timeDifference) {
    // Widened first: abs of the smallest int would overflow.
    long long d = std::llabs(static_cast<long long>(timeDifference));
    // Narrowest window first: 20 is PERFECT, 21 is GREAT, and -35 counts as 35, also GREAT.
    if (d <= perfectDelay) return PERFECT;
    if (d <= greatDelay) return GREAT;
    if (d <= goodDelay) return GOOD;
    if (d <= badDelay) return BAD;
    return MISS;
}

int ScoreReference::getEquivalentValue(int g) { return grade(g) ? grade(g)->points : 0; }

int ScoreReference::getPercentage(int g) { return grade(g) ? grade(g)->percentage : 0; }

const char* ScoreReference::getWord(int g) { return grade(g) ? grade(g)->word : ""; }

uint32_t ScoreReference::getColour(int g) { return grade(g) ? grade(g)->colour : 0; }

}  // namespace zandrel

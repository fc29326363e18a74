#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Score.hpp"

using musicgen::ChartMark;
using musicgen::ParseError;
using musicgen::Score;

namespace {

const char* VOICES = R"(
voice gtr acoustic octave 3
voice drums kit
voice bass bass octave 2
)";

Score::Flat flat(const std::string& text, const std::string& name = "X") {
    Score score;
    score.parseText(std::string(VOICES) + text, "test.tune", ".");
    return score.flatten(name);
}

std::string errorOf(const std::string& text) {
    try {
        flat(text);
    } catch (const ParseError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(Notation, PitchesChordsAndDegrees) {
    EXPECT_EQ(musicgen::parsePitch("C4"), 60);
    EXPECT_EQ(musicgen::parsePitch("F#3"), 54);
    EXPECT_EQ(musicgen::parsePitch("Bb2"), 46);
    EXPECT_EQ(musicgen::parsePitch("H4"), -1);
    auto f = flat(R"(
sound X
beats 4
chords : Am:2 C:2
part b bass 1 : R 3 R' 5,
)");
    ASSERT_EQ(f.events.size(), 4u);
    EXPECT_EQ(f.events[0].pitches[0], 45);  // A2
    EXPECT_EQ(f.events[1].pitches[0], 48);  // the minor third of A
    EXPECT_EQ(f.events[2].pitches[0], 48);  // C2, the root of C, an octave up
    EXPECT_EQ(f.events[3].pitches[0], 31);  // G2, the fifth of C, an octave down
}

TEST(Notation, BarLinesTakeNoTimeAndMarksMakeTheChart) {
    EXPECT_NE(errorOf("sound X\nbeats 8\npart d drums 1/2 : k/1 . s/2 F#4\n").find("is no piece of this instrument"),
              std::string::npos);

    auto g = flat(R"(
sound X         # a comment; F#4 inside a word would be a sharp
beats 4
part d drums 1/2 : k/1 . s~-6/2 . |
                   k/1 k s/2 h     # the part goes on here
)");
    std::vector<int> times;
    for (const auto& m : g.chart) times.push_back(m.st);
    EXPECT_EQ(times, (std::vector<int>{0, 494, 1000, 1500}));
    EXPECT_EQ(g.events.size(), 6u);
    EXPECT_DOUBLE_EQ(g.lengthMs, 2000);
}

// Several lane marks on one token chart one struck chord: a note in each
// lane at the token's time (nudge included), and still one sounding event.
TEST(Notation, SeveralLaneMarksChartAChord) {
    auto g = flat(R"(
sound X
beats 4
chords : C:4
part g gtr 1 : */1/3 . *~8/4/2 C4+E4/1/2
part d drums 1 : . k+c/4 . .
)");
    std::vector<std::pair<int, int>> chart;
    for (const auto& m : g.chart) chart.emplace_back(m.st, m.ch);
    EXPECT_EQ(chart, (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {500, 4}, {1008, 2}, {1008, 4}, {1500, 1}, {1500, 2}}));
    EXPECT_EQ(g.events.size(), 4u);
    EXPECT_NE(errorOf("sound X\nbeats 4\npart d drums 1 : k/2/2 . . .\n").find("two chart notes in lane 2"), std::string::npos);
}

TEST(Notation, SongsFollowTheirSections) {
    auto f = flat(R"(
part kick drums 1 : k/1 . . .
sound X
kind song
tempo 60
offset 250
section a 4 : kick
section b 8 : kick
play a
play b x2
)");
    std::vector<int> times;
    for (const auto& m : f.chart) times.push_back(m.st);
    EXPECT_EQ(times, (std::vector<int>{250, 4250, 8250, 12250, 16250}));
    EXPECT_DOUBLE_EQ(f.lengthMs, 250 + 20 * 1000);
}

// A section's level sets how hard every note is played, the last bar rises
// into a louder section and a softer one drops at once; charted notes keep
// their written strength at full level, the others vary a little, and no
// note moves from its time.
TEST(Notation, SectionLevelsShapeStrengthButNeverTime) {
    const std::string text = R"(
part kick drums 1 : k/1 k k/2 k
sound X
kind song
tempo 60
section soft 8 level -6 : kick
section loud 8 level 0 : kick
play soft
play loud
play soft
)";
    auto f = flat(text);
    ASSERT_EQ(f.events.size(), 24u);
    ASSERT_EQ(f.sections.size(), 3u);
    EXPECT_DOUBLE_EQ(f.sections[1].startMs, 8000);
    EXPECT_DOUBLE_EQ(f.sections[1].levelDb, 0);
    const double full = 0.8, soft = 0.8 * std::pow(10.0, -6 / 20.0);
    struct Charted {
        int beat;
        double velocity;
    } charted[] = {{0, soft}, {2, soft}, {4, soft}, {6, 0.8 * std::pow(10.0, -3 / 20.0)},
                   {8, full}, {10, full}, {12, full}, {14, full}, {16, soft}, {18, soft}};
    for (const auto& c : charted) {
        const auto& e = f.events[static_cast<size_t>(c.beat)];
        EXPECT_DOUBLE_EQ(e.timeMs, c.beat * 1000.0);
        EXPECT_NEAR(e.velocity, c.velocity, 1e-9) << "beat " << c.beat;
    }
    bool varied = false;
    for (size_t b = 1; b < 24; b += 2) {
        const auto& e = f.events[b];
        EXPECT_DOUBLE_EQ(e.timeMs, static_cast<double>(b) * 1000.0);
        // Off the strong beats a player is lighter, and never twice the same
        // (the rising bar, beats 4 to 7, is checked below).
        if (b < 4 || b >= 8) {
            double level = b < 4 || b >= 16 ? soft : full;
            EXPECT_GE(e.velocity, level * 0.91 * 0.93) << "beat " << b;
            EXPECT_LE(e.velocity, level * 0.91 * 1.07) << "beat " << b;
        }
        if (b > 1 && std::fabs(e.velocity - f.events[b - 2].velocity) > 1e-6) varied = true;
    }
    EXPECT_TRUE(varied);
    // The rise: the last beats of the soft section grow towards the loud one.
    EXPECT_GT(f.events[7].velocity, f.events[5].velocity);
    auto again = flat(text);
    for (size_t i = 0; i < f.events.size(); ++i) EXPECT_EQ(again.events[i].velocity, f.events[i].velocity);
}

TEST(Notation, MistakesAreNamedWithTheirPlace) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"sound X\nbeats 4\npart d drums 1 : k/1 k/1+s . .\n", "not a number"},
        {"sound X\nbeats 4\npart d drums 1 : k/5 . . .\n", "lane must be 1 to 4"},
        {"sound X\nbeats 4\npart d drums 1/2 : k/1 . . .\npart e drums 1/2 : s/1 . . .\n", "two chart notes in lane 1"},
        {"sound X\nbeats 4\npart g gtr 1 : * . . .\n", "needs a chord progression"},
        {"sound X\nbeats 4\npart g nobody 1 : C4\n", "unknown voice"},
        {"sound X\nbeats 4\nwobble 3\n", "unknown directive"},
        {"sound X\nbeats 4\nchords : Cxyz:4\npart g gtr 1 : R\n", "unknown chord quality"},
        {"sound X\nkind song\nsection a 4 : nothing\nplay a\n", "unknown part"},
        {"sound X\nbeats 4\npart d drums 1 : k~-10 . . .\n", "before the start"},
        {"sound X\nkind song\nsection a 4 loud 3 : nothing\nplay a\n", "unknown section option"},
    };
    for (const auto& c : cases) {
        std::string e = errorOf(c.text);
        EXPECT_NE(e.find(c.says), std::string::npos) << c.text << " gave: " << e;
    }
    EXPECT_NE(errorOf("sound X\nbeats 4\nwobble 3\n").find("test.tune:7"), std::string::npos) << "file and line";
}

/*
 * Checks the note charts of the sound list against fixed tables: the limits of each instrument
 * group, a few charts note by note, and the franchise songs one by one. statsOf and hardestPassage
 * boil a chart down to a few numbers, and the tests compare these with the limits. Both helpers
 * compare times along the chart and so rely on notes sorted by time, which the first test checks.
 * Times are in milliseconds and lanes run from 1 to 4.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "instruments/InstrumentReference.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::InstrumentReference;
using zandrel::NoteChartEntry;
using zandrel::SoundData;
using zandrel::SoundReference;

namespace {

// Limits of one group, both ends included. The table fills the fields by position, so their order
// must not change: {6, 19, 10, 380, ...} means 6 to 19 entries with the first note between 10 and
// 380 ms.
struct Shape {
    int minEntries, maxEntries, firstFrom, firstTo, lastFrom, lastTo, maxChord, minDistance;
};

// The shapes of the charts, group by group.
const std::map<int, Shape> GROUPS = {
    {InstrumentReference::ACOUSTIC_GUITAR, {6, 19, 10, 380, 1497, 7770, 2, 110}},
    {InstrumentReference::BASS_GUITAR, {12, 32, 0, 289, 3492, 7737, 2, 82}},
    {InstrumentReference::ELECTRIC_GUITAR, {9, 18, 33, 368, 2691, 7763, 3, 125}},
    {InstrumentReference::DRUMS, {8, 29, 0, 500, 3349, 7824, 3, 115}},
    {InstrumentReference::KEYBOARD, {10, 38, 0, 342, 6000, 7921, 3, 107}},
    {InstrumentReference::TAMBOURINE, {4, 13, 8, 502, 2547, 3797, 2, 117}},
    {SoundReference::TALLIMO_SONG, {180, 508, 76, 14393, 141200, 207806, 2, 109}},
};

struct Stats {
    int maxChord = 0;
    // Stays this large when all notes fall at one instant, so such a chart passes any lower limit
    // on the distance.
    int minDistance = 1 << 30;
    std::set<int> lanes;
};

// Walks the chart once, comparing each note with the one before it. Notes at 0, 0 and 494 give a
// chord of 2 and a distance of 494.
Stats statsOf(const std::vector<NoteChartEntry>& chart) {
    Stats s;
    int chord = 0;
    for (size_t i = 0; i < chart.size(); ++i) {
        s.lanes.insert(chart[i].ch);
        // Notes of one chord never count as a distance, or each chord would bring the minimum down
        // to 0.
        if (i > 0 && chart[i].st == chart[i - 1].st) {
            ++chord;
        } else {
            if (i > 0) s.minDistance = std::min(s.minDistance, chart[i].st - chart[i - 1].st);
            chord = 1;
        }
        s.maxChord = std::max(s.maxChord, chord);
    }
    return s;
}

}  // namespace

TEST(Charts, EveryChartKeepsTheInvariantsAndItsGroupsShape) {
    std::map<int, std::set<int>> groupLanes;
    for (const SoundData& sound : SoundReference::instance().getSoundList()) {
        SCOPED_TRACE(sound.soundClass);
        const auto& chart = sound.beatList;
        // Stops the test here, since front() and back() below are undefined on an empty chart.
        ASSERT_FALSE(chart.empty());
        std::set<std::pair<int, int>> seen;
        for (size_t i = 0; i < chart.size(); ++i) {
            EXPECT_GE(chart[i].st, 0);
            EXPECT_GE(chart[i].ch, 1);
            EXPECT_LE(chart[i].ch, 4);
            EXPECT_LT(chart[i].st, sound.length) << "a note after the sound has ended";
            if (i > 0) {
                EXPECT_LE(chart[i - 1].st, chart[i].st);
            }
            // Two lanes may sound at the same time, but the same lane may not appear twice at one
            // time.
            EXPECT_TRUE(seen.insert({chart[i].st, chart[i].ch}).second) << "doubled note at " << chart[i].st;
        }
        // A group missing from the table throws here, so a new group needs its row first.
        const Shape& g = GROUPS.at(sound.instrumentID);
        Stats s = statsOf(chart);
        EXPECT_GE(static_cast<int>(chart.size()), g.minEntries);
        EXPECT_LE(static_cast<int>(chart.size()), g.maxEntries);
        EXPECT_GE(chart.front().st, g.firstFrom);
        EXPECT_LE(chart.front().st, g.firstTo);
        EXPECT_GE(chart.back().st, g.lastFrom);
        EXPECT_LE(chart.back().st, g.lastTo);
        EXPECT_LE(s.maxChord, g.maxChord);
        EXPECT_GE(s.minDistance, g.minDistance);
        // Gathered over the whole group, because a single loop may leave lanes out: loop 13 uses
        // only 3 and 4.
        groupLanes[sound.instrumentID].insert(s.lanes.begin(), s.lanes.end());

        // Eight-beat kinds end late, four-beat kinds early, the two-guitar loop at 1497.
        if (sound.instrumentID == SoundReference::TALLIMO_SONG) continue;
        // Its end at 1497 lies below the 1708 asked of the four-beat kinds, hence a branch of its
        // own.
        if (sound.description == SoundReference::LOC_TWOGUIT) {
            EXPECT_EQ(chart.back().st, 1497);
        } else {
            static const std::set<std::string> EIGHT = {SoundReference::LOC_EIGHTRIFF, SoundReference::LOC_EIGHTSOLO,
                                                        SoundReference::LOC_EIGHTBLUES, SoundReference::LOC_EIGHTB,
                                                        SoundReference::LOC_EIGHTJ, SoundReference::LOC_EIGHTSET,
                                                        SoundReference::LOC_EIGHTMEAS};
            bool eight = EIGHT.count(sound.description) > 0;
            EXPECT_GE(chart.back().st, eight ? 6000 : 1708);
            EXPECT_LE(chart.back().st, eight ? 7921 : 3959);
        }
    }
    // Lanes were held to 1 to 4 above, so four different ones means that the group uses them all.
    for (const auto& [group, lanes] : groupLanes) EXPECT_EQ(lanes.size(), 4u) << "group " << group;
}

TEST(Charts, TellingRows) {
    const auto& ref = SoundReference::instance();
    EXPECT_EQ(ref.getSoundDataByID(92)->beatList,
              (std::vector<NoteChartEntry>{{502, 1}, {1495, 2}, {2502, 3}, {3489, 4}}));
    std::vector<NoteChartEntry> drum39;
    const int lanes[] = {1, 2, 1, 2, 4, 3, 4, 3};
    // Eight evenly spaced notes, from 0 to 7 * 494 = 3458.
    for (int k = 0; k < 8; ++k) drum39.push_back({494 * k, lanes[k]});
    EXPECT_EQ(ref.getSoundDataByID(39)->beatList, drum39);
    EXPECT_EQ(statsOf(ref.getSoundDataByID(13)->beatList).lanes, (std::set<int>{3, 4}));
    EXPECT_EQ(statsOf(ref.getSoundDataByID(79)->beatList).lanes, (std::set<int>{2, 3}));
}

TEST(Charts, FranchiseSongs) {
    struct Case {
        int id;
        size_t entries;
        int first, last;
    } cases[] = {{-1, 180, 1844, 158962}, {-2, 304, 76, 179374},  {-3, 321, 8612, 161825},  {-4, 337, 2344, 141200},
                 {-5, 317, 6446, 169663}, {-6, 260, 14393, 174190}, {-7, 388, 4267, 207806}, {-8, 367, 6981, 161179},
                 {-9, 266, 10629, 166063}, {-10, 508, 400, 153126}, {-11, 461, 85, 159929}};
    for (const auto& c : cases) {
        const SoundData* song = SoundReference::instance().getSoundDataByID(c.id);
        ASSERT_NE(song, nullptr);
        // The class name carries the id without its sign: -3 belongs to TallimoSong3.
        EXPECT_EQ(song->soundClass, "TallimoSong" + std::to_string(-c.id));
        EXPECT_EQ(song->beatList.size(), c.entries) << c.id;
        EXPECT_EQ(song->beatList.front().st, c.first) << c.id;
        EXPECT_EQ(song->beatList.back().st, c.last) << c.id;
        // A whole band arrangement that rings past its last note.
        EXPECT_GT(song->length, c.last) << c.id;
        EXPECT_GE(song->length, 141000) << c.id;
        EXPECT_LE(song->length, 211000) << c.id;
    }
}

namespace {

// Notes per second in the densest ten seconds of a chart: how hard its
// hardest passage plays.
double hardestPassage(const std::vector<NoteChartEntry>& chart) {
    // A note exactly 10000 ms after another is already outside its window.
    constexpr int WINDOW = 10000;
    size_t most = 0;
    // A sliding window: i is its last note and j its first, and j only moves forward because the
    // chart is sorted. With notes at 0, 4000, 9999 and 10000 the fullest window holds 3, which
    // makes 0.3 notes per second.
    for (size_t i = 0, j = 0; i < chart.size(); ++i) {
        while (chart[i].st - chart[j].st >= WINDOW) ++j;
        most = std::max(most, i - j + 1);
    }
    return most * 1000.0 / WINDOW;
}

}  // namespace

// The charts use the table's room: in every group the fullest chart holds the
// most entries the table allows, and chords reach the most notes at one
// instant the group allows, in loops and in every franchise song.
TEST(Charts, ChordsAndFullChartsWhereTheTableAllowsThem) {
    // A missing key reads as 0, so the first sound of a group needs no special case, and a group
    // without sounds fails the comparison at the end.
    std::map<int, int> fullest, widest;
    for (const SoundData& sound : SoundReference::instance().getSoundList()) {
        Stats s = statsOf(sound.beatList);
        fullest[sound.instrumentID] = std::max(fullest[sound.instrumentID], static_cast<int>(sound.beatList.size()));
        widest[sound.instrumentID] = std::max(widest[sound.instrumentID], s.maxChord);
        // Asked of each song, since the group's maximum would be met by a single song with a
        // chord.
        if (sound.instrumentID == SoundReference::TALLIMO_SONG) {
            EXPECT_EQ(s.maxChord, 2) << sound.soundClass << " strikes no chord";
        }
    }
    for (const auto& [group, shape] : GROUPS) {
        EXPECT_EQ(fullest[group], shape.maxEntries) << "group " << group;
        EXPECT_EQ(widest[group], shape.maxChord) << "group " << group;
    }
}

// Each venue brings songs harder than any the venues before it offer: the
// hardest passage of every franchise song a venue first offers plays more
// notes per second than every song of the earlier venues.
TEST(Charts, FranchiseSongsGrowHarderFromTheDinerToTheArena) {
    const std::vector<std::vector<int>> firstOfferedBy = {
        {-1}, {-2}, {-3}, {-4}, {-5}, {-6}, {-7, -8, -9, -10}, {-11},  // diner, cafe, ... coliseum, arena
    };
    double hardestBefore = 0;
    int hardestBeforeSong = 0;
    for (const auto& songs : firstOfferedBy) {
        double hardestHere = 0;
        int hardestHereSong = 0;
        for (int id : songs) {
            double rate = hardestPassage(SoundReference::instance().getSoundDataByID(id)->beatList);
            EXPECT_GT(rate, hardestBefore) << "song " << id << " is no harder than song " << hardestBeforeSong;
            if (rate > hardestHere) {
                hardestHere = rate;
                hardestHereSong = id;
            }
        }
        // Set only after the whole venue, so songs -7 to -10 are measured against -6 and not
        // against each other. As each venue must beat the one before, this one value stands for
        // all earlier venues.
        hardestBefore = hardestHere;
        hardestBeforeSong = hardestHereSong;
    }
    // The arena's own song is far harder than the diner's.
    EXPECT_GE(hardestPassage(SoundReference::instance().getSoundDataByID(-11)->beatList),
              2.5 * hardestPassage(SoundReference::instance().getSoundDataByID(-1)->beatList));
}

/*
 * Pins the sound catalogue: the rounding of lengths, lookups by id and by type, prices and levels,
 * and the mapping from server song ids. Loops have ids from 0 to 93 and franchise songs from -1
 * down to -11. The last two tests cover loading failures, where a missing sound or a damaged chart
 * file must raise an error that names the file. They write their damaged charts to a temporary
 * directory of their own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "instruments/InstrumentReference.hpp"
#include "sounds/SoundCatalogueError.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::InstrumentReference;
using zandrel::SoundData;
using zandrel::SoundReference;

// The cases fit dropping the fraction first and rounding up afterwards: 4000.9 becomes 4000 and
// stays there, while 4001 goes up to 4125 and 124.99, cut to 124, goes up to 125.
TEST(SoundCatalogue, LengthIsRoundedUpToAMultipleOf125) {
    struct Case {
        double ms;
        int length;
    } cases[] = {{4000, 4000}, {4000.9, 4000}, {4001, 4125}, {3876, 4000}, {0, 0}, {124.99, 125}, {8000.2, 8000}};
    for (const auto& c : cases) EXPECT_EQ(SoundData::roundLength(c.ms), c.length) << c.ms;
}

TEST(SoundCatalogue, LookupsById) {
    const auto& ref = SoundReference::instance();
    // 94 and -12 are the first ids beyond either end of the catalogue.
    EXPECT_EQ(ref.getSoundDataByID(94), nullptr);
    EXPECT_EQ(ref.getSoundDataByID(-12), nullptr);
    // A franchise song has no kind, price or level, so those fields must be empty or 0.
    const auto* first = ref.getSoundDataByID(-1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->instrumentID, SoundReference::TALLIMO_SONG);
    EXPECT_EQ(first->soundClass, "TallimoSong1");
    EXPECT_EQ(first->name, "vtStr151");
    EXPECT_EQ(first->description, "");
    EXPECT_EQ(first->cost, 0);
    EXPECT_EQ(first->levelRequired, 0);

    // Rows are taken from each of the six instrument types; kind is compared with the description
    // field.
    struct Case {
        int id;
        const char* asset;
        int type, cost, level;
        const char* name;
        const char* kind;
        int length;
    } cases[] = {
        {0, "SFXAcousticGuitar1", InstrumentReference::ACOUSTIC_GUITAR, 0, 1, "vtStr234", "vtStr158", 8000},
        {2, "SFXAcousticGuitar3", InstrumentReference::ACOUSTIC_GUITAR, 0, 1, "vtStr200", "vtStr158", 8000},
        {3, "SFXAcousticGuitar4", InstrumentReference::ACOUSTIC_GUITAR, 100, 1, "vtStr478", "vtStr191", 4000},
        {10, "SFXAcousticGuitar11", InstrumentReference::ACOUSTIC_GUITAR, 2400, 8, "vtStr527", "vtStr523", 2000},
        {19, "SFXBassGuitar7", InstrumentReference::BASS_GUITAR, 700, 4, "vtStr202", "vtStr154", 8000},
        {28, "SFXElectricGuitar5", InstrumentReference::ELECTRIC_GUITAR, 100, 1, "vtStr402", "vtStr159", 8000},
        {38, "SFXDrum4", InstrumentReference::DRUMS, 100, 1, "vtStr378", "vtStr194", 4000},
        {41, "SFXDrum7", InstrumentReference::DRUMS, 200, 2, "vtStr500", "vtStr194", 4000},
        {67, "SFXDrum33", InstrumentReference::DRUMS, 2500, 10, "vtStr325", "vtStr194", 4000},
        {72, "SFXKeyboard5", InstrumentReference::KEYBOARD, 200, 2, "vtStr124", "vtStr160", 8000},
        {93, "SFXTambourine17", InstrumentReference::TAMBOURINE, 4000, 10, "vtStr403", "vtStr195", 4000},
    };
    for (const auto& c : cases) {
        const auto* s = ref.getSoundDataByID(c.id);
        ASSERT_NE(s, nullptr) << c.id;
        EXPECT_EQ(s->soundClass, c.asset) << c.id;
        EXPECT_EQ(s->instrumentID, c.type) << c.id;
        EXPECT_EQ(s->cost, c.cost) << c.id;
        EXPECT_EQ(s->levelRequired, c.level) << c.id;
        EXPECT_EQ(s->name, c.name) << c.id;
        EXPECT_EQ(s->description, c.kind) << c.id;
        EXPECT_EQ(s->length, c.length) << c.id;
    }
    // Two sounds may share a display name, so a name cannot serve as a key.
    EXPECT_EQ(ref.getSoundDataByID(78)->name, ref.getSoundDataByID(91)->name);
}

TEST(SoundCatalogue, ListsByInstrumentType) {
    const auto& ref = SoundReference::instance();
    // The counts add up to 105, the size of the full list checked below: 94 loops and 11 songs.
    struct Case {
        int type;
        size_t count;
        int firstId, lastId;
    } cases[] = {
        {InstrumentReference::ACOUSTIC_GUITAR, 13, 0, 12}, {InstrumentReference::BASS_GUITAR, 11, 13, 23},
        {InstrumentReference::ELECTRIC_GUITAR, 11, 24, 34}, {InstrumentReference::DRUMS, 33, 35, 67},
        {InstrumentReference::KEYBOARD, 9, 68, 76},        {InstrumentReference::TAMBOURINE, 17, 77, 93},
        {SoundReference::TALLIMO_SONG, 11, -1, -11},
    };
    for (const auto& c : cases) {
        auto list = ref.getSoundListByInstrumentID(c.type);
        // A wrong size ends the test before front and back are used on a list that might be empty.
        ASSERT_EQ(list.size(), c.count) << c.type;
        EXPECT_EQ(list.front()->id, c.firstId);
        EXPECT_EQ(list.back()->id, c.lastId);
        // Absolute values let one check serve both directions: loops count up from 0, songs count
        // down from -1, so -2 after -1 compares 2 with 1 + 1.
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_EQ(std::abs(list[i]->id), std::abs(list[i - 1]->id) + 1) << "table order";
    }
    for (int type : {6, -2, 100}) EXPECT_TRUE(ref.getSoundListByInstrumentID(type).empty()) << type;

    // The full list keeps the loops first and ends with the last song.
    const auto& all = ref.getSoundList();
    ASSERT_EQ(all.size(), 105u);
    EXPECT_EQ(all.front().id, 0);
    EXPECT_EQ(all.back().id, -11);

    // Levels and the price ladders, type by type.
    auto levels = [&](int type) {
        // Collects the required levels in list order, so the comparisons below also fix the order
        // of the ladder.
        std::vector<int> out;
        for (const auto* s : ref.getSoundListByInstrumentID(type)) out.push_back(s->levelRequired);
        return out;
    };
    EXPECT_EQ(levels(InstrumentReference::KEYBOARD), (std::vector<int>{1, 1, 1, 1, 2, 4, 6, 8, 10}));
    EXPECT_EQ(levels(InstrumentReference::TAMBOURINE),
              (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10}));
    auto drums = levels(InstrumentReference::DRUMS);
    // Six drum sounds at level 1 and three at each of the nine levels above make up the 33 counted
    // earlier.
    EXPECT_EQ(std::count(drums.begin(), drums.end(), 1), 6);
    for (int level = 2; level <= 10; ++level) EXPECT_EQ(std::count(drums.begin(), drums.end(), level), 3) << level;
    // Each comparison adds 0 or 1. The id test leaves the franchise songs out, since a song can
    // have cost 0 without being a free loop.
    int free = 0;
    for (const auto& s : all) free += s.id >= 0 && s.cost == 0;
    EXPECT_EQ(free, 18);
}

// Ids without an entry of their own, such as 4241775, 0 or -5, fall back to -1. A result of -1
// therefore does not tell a known first song from an unknown id.
TEST(SoundCatalogue, ServerSongIds) {
    struct Case {
        int server, local;
    } cases[] = {{4241774, -1}, {4246670, -2}, {4241880, -3}, {4241899, -4}, {4241930, -5}, {4241932, -6},
                 {4241934, -7}, {4241935, -8}, {4241938, -9}, {4241939, -10}, {4241942, -11}, {4241775, -1},
                 {0, -1},       {-5, -1}};
    for (const auto& c : cases) EXPECT_EQ(SoundReference::getLocalTallimoID(c.server), c.local) << c.server;
}

TEST(SoundCatalogue, AMissingSoundFileIsAnErrorNamingIt) {
    try {
        // The constructor itself must throw, so the temporary is never used. Reaching the next
        // line means that the missing file went unnoticed.
        SoundData("SFXNoSuchSound", 0, 0, 0, 1, {});
        FAIL() << "no error";
    } catch (const zandrel::SoundCatalogueError& e) {
        EXPECT_NE(std::string(e.what()).find("SFXNoSuchSound.ogg"), std::string::npos) << e.what();
    }
    EXPECT_THROW(SoundReference::loadChart("SFXNoSuchSound"), zandrel::SoundCatalogueError);
}

TEST(SoundCatalogue, DamagedChartFilesAreRefusedByName) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("zandrel-charts-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The doubled note inside a chord is not next to its twin, so comparing neighbours alone would
    // miss it. The oversized numbers are 2^32 + 5, 2^32 + 1 and 2^64 - 1: cut to 32 bits, the
    // first two would look valid, so the range has to be checked before narrowing.
    const char* bad[] = {
        "",                                             // empty
        "{\"st\":1,\"ch\":1}",                          // not a list
        "[{\"st\":100}]",                               // no lane
        "[{\"st\":\"100\",\"ch\":1}]",                  // a time as text
        "[{\"st\":-5,\"ch\":1}]",                       // before the start
        "[{\"st\":5,\"ch\":5}]",                        // no such lane
        "[{\"st\":500,\"ch\":1},{\"st\":400,\"ch\":2}]",  // out of order
        "[{\"st\":500,\"ch\":1},{\"st\":500,\"ch\":1}]",  // doubled
        "[{\"st\":0,\"ch\":1},{\"st\":0,\"ch\":2},{\"st\":0,\"ch\":1}]",  // doubled within a chord
        "[{\"st\":4294967301,\"ch\":1}]",            // a time past int (5 once cut)
        "[{\"st\":0,\"ch\":4294967297}]",            // a lane past int (1 once cut)
        "[{\"st\":18446744073709551615,\"ch\":1}]",  // the largest unsigned number (-1 once cut)
    };
    int n = 0;
    for (const char* text : bad) {
        fs::path p = dir / ("bad" + std::to_string(n++) + ".chart.json");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the loader opens the file.
        std::ofstream(p) << text;
        try {
            SoundReference::loadChartFile(p.string());
            // Records the failure and goes on, so one accepted file does not hide the results for
            // the rest.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const zandrel::SoundCatalogueError& e) {
            // The full path must appear in the message, not just the file name.
            EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
        }
    }
    fs::path good = dir / "good.chart.json";
    // The counterpart to the refusals: lane 4 before lane 1 at the same instant is allowed,
    // because only the times have to ascend.
    std::ofstream(good) << "[{\"st\":0,\"ch\":4},{\"st\":0,\"ch\":1},{\"st\":250,\"ch\":2}]";
    // A chord may list its lanes in any order.
    EXPECT_EQ(SoundReference::loadChartFile(good.string()).size(), 3u);
}

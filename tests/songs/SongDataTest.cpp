/*
 * Tests the model of placed loops and the JSON record it is saved to and loaded from. The first
 * tests edit a SongData and read its sampleList back; the middle ones go from model to record and
 * from record to model, including records that must be refused. Two more read notes straight from
 * a record's loop array, without building a model. Lengths and charts come from the shared
 * SoundReference catalogue, so the expected numbers hold for the chosen loops. Times are in
 * milliseconds, and endTime is the last millisecond a loop occupies, start + length - 1.
 */
#include <gtest/gtest.h>

#include <memory>

#include "../runtime_store/TempDir.hpp"
#include "instruments/InstrumentReference.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "songs/SongData.hpp"
#include "songs/SongRecordError.hpp"
#include "sounds/SoundReference.hpp"

using nlohmann::json;
using zandrel::NoteChartEntry;
using zandrel::SongData;
using zandrel::SoundReference;

namespace {

// Catalogue loops used below: two drum loops (4000 and 8000 ms), a bass loop
// and a keyboard loop (4000 and 8000 ms).
constexpr int DRUM4 = 38, DRUM8 = 35, BASS4 = 13, KEYS8 = 68, GUITAR4 = 1;

// The length stays 0 whatever the array holds. Records built this way still load, so loading does
// not compare the stored length with the loops.
json record(const json& array) { return json{{"name", "Song"}, {"id", 3}, {"published", true}, {"length", 0}, {"array", array}}; }

}  // namespace

// Spans include both ends: a 4000 ms loop at 0 occupies [0, 3999], so a second one is refused at
// 3999 and fits at 4000. Only loops of the same instrument type compete for a span.
TEST(SongData, OverlapsOfOneInstrumentTypeAreRefused) {
    SongData song("My song", 1);
    // The expected results below are worked out from this length, so the test stops here if the
    // catalogue's value differs.
    ASSERT_EQ(SoundReference::instance().getSoundDataByID(DRUM4)->length, 4000);
    EXPECT_EQ(song.insertSample(0, DRUM4), 0);
    EXPECT_EQ(song.insertSample(3999, DRUM4), -1) << "starting on the first one's end";
    // A refused insert uses up no id: after the -1 above, the next accepted loop gets 1.
    EXPECT_EQ(song.insertSample(4000, DRUM4), 1);
    EXPECT_EQ(song.insertSample(0, BASS4), 2) << "another type over the same span";
    EXPECT_EQ(song.insertSample(-3999, DRUM8), -1) << "ending on the first one's start";
    EXPECT_EQ(song.insertSample(0, 94), -1) << "no such sound";
    // Three of the six attempts were accepted, and the refused ones left nothing behind. The
    // second loop ends at 4000 + 4000 - 1 = 7999.
    ASSERT_EQ(song.sampleList.size(), 3u);
    EXPECT_EQ(song.sampleList[1].endTime, 7999);
    EXPECT_EQ(song.sampleList[2].instrumentID, zandrel::InstrumentReference::BASS_GUITAR);
}

// A moved loop must be left out of its own overlap test. The new start 4010 lies inside its old
// span [4000, 7999], so a test against the whole list would refuse the move.
TEST(SongData, MovingIsTestedAgainstTheOthersOnly) {
    SongData song("My song", 1);
    song.insertSample(0, DRUM4);     // id 0: [0, 3999]
    song.insertSample(4000, DRUM4);  // id 1: [4000, 7999]
    EXPECT_TRUE(song.moveSample(1, 4010)) << "onto its own old span";
    EXPECT_EQ(song.sampleList[1].startTime, 4010);
    EXPECT_EQ(song.sampleList[1].endTime, 8009);
    // At 100 the loop would cover [100, 4099] and meet the other one from 4010 on. A refused move
    // leaves the old times in place.
    EXPECT_FALSE(song.moveSample(0, 100)) << "into the other one";
    EXPECT_EQ(song.sampleList[0].startTime, 0);
    EXPECT_FALSE(song.moveSample(7, 0)) << "no such sample";
    // Removing an unknown id does nothing. Ids are not positions: once sample 0 is gone, the one
    // left at index 0 still has id 1.
    song.removeSample(7);
    song.removeSample(0);
    ASSERT_EQ(song.sampleList.size(), 1u);
    EXPECT_EQ(song.sampleList[0].id, 1);
}

// The loop that starts last need not end last. The keyboard loop ends at 1000 + 8000 - 1 = 8999
// and the last starter at 6999, so the length has to be the maximum over all loops.
TEST(SongData, RecordIsSortedAndItsLengthIsTheLargestEnd) {
    SongData empty("Empty", 2);
    auto r0 = empty.getSongData();
    EXPECT_EQ(r0["length"], 0);
    EXPECT_TRUE(r0["array"].empty());

    SongData song("My song", 5, true);
    song.insertSample(1000, KEYS8);  // ends 8999
    song.insertSample(3000, DRUM4);  // starts last, ends 6999
    song.insertSample(0, BASS4);
    auto r = song.getSongData();
    // Comparing the dumped text fixes the order of the keys as well as that of the loops. The "id"
    // of a loop in the record is its catalogue sound, not the id insertSample returned.
    EXPECT_EQ(r.dump(), R"({"name":"My song","id":5,"published":true,"length":8999,)"
                        R"("array":[{"id":13,"st":0},{"id":68,"st":1000},{"id":38,"st":3000}]})");
}

TEST(SongData, LoadingARecord) {
    auto none = SongData::generateSongDataFromObject(json());
    EXPECT_EQ(none, nullptr);

    // The second loop lacks an id and the third a start. Missing fields fall back to 0, whereas a
    // field of the wrong type or out of range makes the whole record fail.
    auto song = SongData::generateSongDataFromObject(json{{"name", "Loaded"}, {"id", 9.7},
        {"array", {{{"id", DRUM4}, {"st", 1500.7}}, {{"st", 0}}, {{"id", DRUM4}}}}});
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->name, "Loaded");
    EXPECT_EQ(song->id, 9);
    EXPECT_FALSE(song->published) << "missing published reads as false";
    ASSERT_EQ(song->sampleList.size(), 3u);
    EXPECT_EQ(song->sampleList[0].startTime, 1500) << "fractions are cut";
    EXPECT_EQ(song->sampleList[1].soundID, 0) << "a missing id reads as 0";
    EXPECT_EQ(song->sampleList[2].startTime, 0) << "a missing st reads as 0";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(song->sampleList[i].id, i);
    // Loading does not enforce the overlap rule; the counter continues after n.
    EXPECT_EQ(song->insertSample(20000, DRUM4), 4);

    auto again = SongData::generateSongDataFromObject(record({{{"id", DRUM4}, {"st", 0}}, {{"id", BASS4}, {"st", 0}},
                                                              {{"id", KEYS8}, {"st", 0}}}));
    // The three loops hold ids 0 to 2. cleanSampleIDs brings the next id to 3, where a plain load
    // of three loops goes on with 4.
    again->cleanSampleIDs();
    EXPECT_EQ(again->insertSample(50000, DRUM4), 3);
}

TEST(SongData, DamagedRecordsAreRefusedWithAReason) {
    struct Case {
        const char* what;
        json record;
    } cases[] = {
        {"not a record", json::array()},
        {"no array", json{{"name", "x"}, {"id", 1}}},
        {"array not a list", json{{"array", "0:0"}}},
        {"a loop that is not a record", record({1, 2})},
        {"unknown sound 94", record({{{"id", 94}, {"st", 0}}})},
        {"unknown sound -12", record({{{"id", -12}, {"st", 0}}})},
        {"huge sound id", record({{{"id", 1e12}, {"st", 0}}})},
        {"start as text", record({{{"id", DRUM4}, {"st", "100"}}})},
        {"negative start", record({{{"id", DRUM4}, {"st", -1}}})},
        {"start at the timeline's end", record({{{"id", DRUM4}, {"st", 180000}}})},
        {"start far past it", record({{{"id", DRUM4}, {"st", 1e300}}})},
    };
    for (const auto& c : cases) {
        // Only SongRecordError counts as a refusal. Any other exception, such as a type error of
        // the JSON library, passes this handler and fails the test.
        try {
            SongData::generateSongDataFromObject(c.record);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const zandrel::SongRecordError& e) {
            EXPECT_FALSE(std::string(e.what()).empty()) << c.what;
        }
    }
    // Only the start is limited to the timeline, not the end: this 4000 ms loop begins on the last
    // accepted millisecond and runs past 180000.
    EXPECT_NO_THROW(SongData::generateSongDataFromObject(record({{{"id", DRUM4}, {"st", 179999}}})));
}

TEST(SongData, NotesOfOneInstrumentType) {
    const auto& chart = SoundReference::instance().getSoundDataByID(GUITAR4)->beatList;
    json array = {{{"id", GUITAR4}, {"st", 0}}, {{"id", BASS4}, {"st", 1000}}, {{"id", GUITAR4}, {"st", 4000}}};
    auto notes = SongData::getRhythmDataByInstrument(array, zandrel::InstrumentReference::ACOUSTIC_GUITAR);
    // Each loop contributes its whole chart shifted by its start, in the order of the array; the
    // bass loop between the two guitar loops adds nothing.
    std::vector<NoteChartEntry> expected = chart;
    for (const auto& n : chart) expected.push_back({n.st + 4000, n.ch});
    EXPECT_EQ(notes, expected);
    EXPECT_TRUE(SongData::getRhythmDataByInstrument(array, zandrel::InstrumentReference::KEYBOARD).empty());
    // The catalogue's chart is read, never changed.
    EXPECT_EQ(SoundReference::instance().getSoundDataByID(GUITAR4)->beatList, chart);
}

// The note chart is read from the same placed loops as the record, so a
// loop the record refuses is refused here too, before any time is added up.
TEST(SongData, NotesOfDamagedLoopsAreRefusedLikeTheRecord) {
    // The first start is 647 below the largest 32-bit int, 2147483647, so adding any chart time
    // above 647 to it would overflow.
    struct Case {
        const char* what;
        json loop;
    } cases[] = {
        {"start that overflows with the chart's times", {{"id", GUITAR4}, {"st", 2147483000}}},
        {"start far past the timeline", {{"id", GUITAR4}, {"st", 1e300}}},
        {"negative start", {{"id", GUITAR4}, {"st", -4000}}},
        {"sound id past int", {{"id", 1e12}, {"st", 0}}},
        {"unknown sound", {{"id", 94}, {"st", 0}}},
        {"not a record", 7},
    };
    for (const auto& c : cases) {
        // An intact loop comes first, so one damaged entry must refuse the whole array rather than
        // yield the notes read so far.
        json array = {{{"id", GUITAR4}, {"st", 0}}, c.loop};
        EXPECT_THROW(SongData::getRhythmDataByInstrument(array, zandrel::InstrumentReference::ACOUSTIC_GUITAR),
                     zandrel::SongRecordError)
            << c.what;
    }
    const auto& chart = SoundReference::instance().getSoundDataByID(GUITAR4)->beatList;
    auto last = SongData::getRhythmDataByInstrument(json{{{"id", GUITAR4}, {"st", 179999}}},
                                                    zandrel::InstrumentReference::ACOUSTIC_GUITAR);
    ASSERT_EQ(last.size(), chart.size());
    EXPECT_EQ(last.back().st, 179999 + chart.back().st) << "the last start the timeline takes";
}

TEST(SongData, TheTitleIsTranslated) {
    TempDir dir;
    rt::KeyValueStore store(dir.file("stores.sqlite"));
    zandrel::Localization::setStore(&store);
    zandrel::Localization::loadFromString(R"(<?xml version="1.0" encoding="UTF-8"?><data-set>
        <TranslationData><ID>vtStr169</ID><English>New song</English></TranslationData></data-set>)",
                                          "test table");
    EXPECT_EQ(SongData("vtStr169", 0).name, "New song");
    EXPECT_EQ(SongData("My own title", 0).name, "My own title");
    // Localization keeps static state and was given a pointer to the local store. It is cleared
    // and detached before the store is destroyed, or later tests would reach a dead object.
    zandrel::Localization::reset();
    zandrel::Localization::setStore(nullptr);
}

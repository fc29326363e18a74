/*
 * Turns song records into editable songs and back, and gathers the notes of one instrument type
 * from a record's loops. Loading and note gathering read array entries through the same reader, so
 * both refuse the same loops. Edits work on sampleList: an insert or move tests the new span first
 * and changes nothing when it is refused. Samples are found by ids drawn from one counter, which
 * loading and renumbering set anew. Saving sorts pointers by start and leaves sampleList in its
 * own order.
 */
#include "songs/SongData.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "quorvengine/Localization.hpp"
#include "songs/SongRecordError.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

// Sample ids are given out from 0 upwards, so this value matches none of them and overlaps then
// tests the whole list.
constexpr int NO_SAMPLE = std::numeric_limits<int>::min();

// A whole number from a record field (fractions cut); a missing field is 0.
double wholeField(const nlohmann::json& element, const char* key, const std::string& what) {
    if (!element.contains(key) || element[key].is_null()) return 0;
    const auto& v = element[key];
    if (!v.is_number()) throw SongRecordError(what + ": " + key + " is not a number");
    // Fractions are cut towards zero: an st of -0.5 becomes 0 and is accepted, -1.5 becomes -1 and
    // is refused. The result stays a double so that callers can check its range before the cast,
    // which is undefined for a value int cannot hold.
    double d = std::trunc(v.get<double>());
    if (!std::isfinite(d)) throw SongRecordError(what + ": " + key + " is not a number");
    return d;
}

struct PlacedLoop {
    const SoundData* sound;
    int start;
};

// The n-th entry of a record's array (from 0), with its sound looked up and
// its start checked against the timeline, so that every time computed from
// it later stays far inside int.
PlacedLoop readPlacedLoop(const nlohmann::json& element, int n) {
    std::string what = "loop " + std::to_string(n + 1);
    if (!element.is_object()) throw SongRecordError(what + " is not a record");
    double soundId = wholeField(element, "id", what);
    double start = wholeField(element, "st", what);
    const SoundData* sound = soundId >= -2147483648.0 && soundId <= 2147483647.0
                                 ? SoundReference::instance().getSoundDataByID(static_cast<int>(soundId))
                                 : nullptr;
    if (!sound) throw SongRecordError(what + " names a sound that does not exist");
    if (start < 0 || start >= SongData::TIMELINE_MS) throw SongRecordError(what + " starts outside the song's 180 seconds");
    return {sound, static_cast<int>(start)};
}

}  // namespace

SongData::SongData(const std::string& title, int songId, bool isPublished)
    : name(Localization::getTranslation(title)), id(songId), published(isPublished) {}

std::unique_ptr<SongData> SongData::generateSongDataFromObject(const nlohmann::json& record) {
    if (record.is_null()) return nullptr;
    if (!record.is_object()) throw SongRecordError("the song is not a record");
    if (!record.contains("array") || !record["array"].is_array()) throw SongRecordError("the song has no list of loops");
    std::string title;
    if (record.contains("name") && record["name"].is_string()) title = record["name"].get<std::string>();
    // Unlike a loop's sound id, a song id too wide for int is pulled to the nearest limit:
    // 3000000000 becomes 2147483647.
    int songId = static_cast<int>(std::clamp(wholeField(record, "id", "the song"), -2147483648.0, 2147483647.0));
    bool isPublished = record.contains("published") && record["published"].is_boolean() && record["published"].get<bool>();
    auto song = std::make_unique<SongData>(title, songId, isPublished);
    const auto& array = record["array"];
    int n = 0;
    for (const auto& element : array) {
        PlacedLoop loop = readPlacedLoop(element, n);
        song->sampleList.emplace_back(loop.start, *loop.sound, n);
        ++n;
    }
    // Inserting counts up before it gives out an id, so new ids stay above the loaded ones: three
    // loops have 0 to 2, and the next insert gets 4.
    song->_sampleIDCounter = n;
    return song;
}

std::vector<NoteChartEntry> SongData::getRhythmDataByInstrument(const nlohmann::json& array, int instrumentType) {
    std::vector<NoteChartEntry> notes;
    if (!array.is_array()) return notes;
    int n = 0;
    for (const auto& element : array) {
        PlacedLoop loop = readPlacedLoop(element, n++);
        if (loop.sound->instrumentID != instrumentType) continue;
        // Chart times count from the sound's start: a note at 250 in a loop placed at 4000 lands
        // at 4250.
        for (const NoteChartEntry& note : loop.sound->beatList) notes.push_back({loop.start + note.st, note.ch});
    }
    // Notes of different loops can interleave, so the joined list is sorted; the stable sort keeps
    // notes of equal time in array order.
    std::stable_sort(notes.begin(), notes.end(), [](const NoteChartEntry& a, const NoteChartEntry& b) { return a.st < b.st; });
    return notes;
}

bool SongData::overlaps(int start, int end, int instrumentID, int ignoreSampleID) const {
    for (const SampleInfo& s : sampleList) {
        if (s.id == ignoreSampleID || s.instrumentID != instrumentID) continue;
        // Both ends are inclusive: next to a loop spanning 0 to 1999, a start of 2000 is free and
        // 1999 is not.
        if (start <= s.endTime && end >= s.startTime) return true;
    }
    return false;
}

int SongData::insertSample(int startTime, int soundID) {
    const SoundData* sound = SoundReference::instance().getSoundDataByID(soundID);
    if (!sound) return -1;
    if (overlaps(startTime, startTime + sound->length - 1, sound->instrumentID, NO_SAMPLE)) return -1;
    ++_sampleIDCounter;
    sampleList.emplace_back(startTime, *sound, _sampleIDCounter);
    return _sampleIDCounter;
}

bool SongData::moveSample(int sampleID, int newStartTime) {
    auto it = std::find_if(sampleList.begin(), sampleList.end(), [&](const SampleInfo& s) { return s.id == sampleID; });
    if (it == sampleList.end()) return false;
    // The end is inclusive, hence the + 1: a span of 1000 to 2999 is 2000 ms long.
    int length = it->endTime - it->startTime + 1;
    // The sample's own old span is ignored, so it can shift by less than its length.
    if (overlaps(newStartTime, newStartTime + length - 1, it->instrumentID, sampleID)) return false;
    it->move(newStartTime);
    return true;
}

void SongData::removeSample(int sampleID) {
    auto it = std::find_if(sampleList.begin(), sampleList.end(), [&](const SampleInfo& s) { return s.id == sampleID; });
    if (it != sampleList.end()) sampleList.erase(it);
}

// Ids held from before the call may no longer fit: with 0, 2 and 5 in the list, 5 becomes 2 and 2
// becomes 1.
void SongData::cleanSampleIDs() {
    for (size_t i = 0; i < sampleList.size(); ++i) sampleList[i].id = static_cast<int>(i);
    _sampleIDCounter = static_cast<int>(sampleList.size()) - 1;
}

nlohmann::ordered_json SongData::getSongData() const {
    nlohmann::ordered_json record;
    record["name"] = name;
    record["id"] = id;
    record["published"] = published;
    int length = 0;
    std::vector<const SampleInfo*> order;
    for (const SampleInfo& s : sampleList) {
        length = std::max(length, s.endTime);
        order.push_back(&s);
    }
    std::stable_sort(order.begin(), order.end(), [](const SampleInfo* a, const SampleInfo* b) { return a->startTime < b->startTime; });
    record["length"] = length;
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const SampleInfo* s : order) {
        nlohmann::ordered_json entry;
        entry["id"] = s->soundID;
        entry["st"] = s->startTime;
        array.push_back(entry);
    }
    record["array"] = array;
    return record;
}

void SongData::cleanUp() { sampleList.clear(); }

}  // namespace zandrel

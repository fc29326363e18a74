#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "songs/SampleInfo.hpp"
#include "sounds/NoteChartEntry.hpp"

namespace zandrel {

// An own song: loops of the sound catalogue placed on a timeline in ms. No
// two loops of one instrument type overlap (closed spans), which insertSample
// and moveSample keep; a loaded record is taken as it is.
//
// The song record, as stored and sent: {"name", "id", "published", "length",
// "array": [{"id": sound id, "st": start ms}, ...]} with array sorted by st.
class SongData {
public:
    // The mixer's timeline: a loop must start inside its 180 seconds.
    static constexpr int TIMELINE_MS = 180000;

    // The title is translated: a localisation id becomes its text, other text stays.
    SongData(const std::string& title, int id, bool published = false);

    // Null for an absent (null) record. Throws SongRecordError when the record
    // has no list of loops, or a loop names a sound outside the catalogue or a
    // start that is negative or past the timeline. Times and ids are cut to
    // whole numbers; a missing st or id reads as 0, a missing published as false.
    static std::unique_ptr<SongData> generateSongDataFromObject(const nlohmann::json& record);
    // The notes of one instrument type: every chart entry of that type's loops,
    // moved by the loop's start, in time order. A loop that
    // generateSongDataFromObject would refuse throws SongRecordError here too.
    static std::vector<NoteChartEntry> getRhythmDataByInstrument(const nlohmann::json& array, int instrumentType);

    // The new sample's id, or -1 when it would overlap a sample of the same
    // instrument type (or the sound is not in the catalogue).
    int insertSample(int startTime, int soundID);
    // False when no sample has the id or the new span would overlap another
    // sample of the same type.
    bool moveSample(int sampleID, int newStartTime);
    void removeSample(int sampleID);
    // Renumbers the samples 0 to n-1 in list order; the next insert gets n.
    void cleanSampleIDs();
    // The song record: length is the largest end time (0 without loops).
    nlohmann::ordered_json getSongData() const;
    void cleanUp();

    std::vector<SampleInfo> sampleList;  // in insertion order
    std::string name;
    int id;
    bool published;

private:
    bool overlaps(int start, int end, int instrumentID, int ignoreSampleID) const;

    int _sampleIDCounter = -1;
};

}  // namespace zandrel

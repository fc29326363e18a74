// Any bytes as a song record (a saved or downloaded song): the record is
// refused with SongRecordError, or gives a song whose record reads back as
// the same song and whose note charts lie on its timeline. The chart of the
// raw list is read too, as the instrument picker does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "songs/SongData.hpp"
#include "songs/SongRecordError.hpp"

using nlohmann::json;
using zandrel::NoteChartEntry;
using zandrel::SongData;
using zandrel::SongRecordError;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    json record = json::parse(data, data + size, nullptr, false);
    if (record.is_discarded()) return 0;
    for (int type = -1; type <= 5; ++type) {
        try {
            SongData::getRhythmDataByInstrument(record.is_object() && record.contains("array") ? record["array"] : record,
                                                type);
        } catch (const SongRecordError&) {
        }
    }
    std::unique_ptr<SongData> song;
    try {
        song = SongData::generateSongDataFromObject(record);
    } catch (const SongRecordError&) {
        return 0;
    }
    if (!song) return 0;
    const json normal = json::parse(song->getSongData().dump());
    auto again = SongData::generateSongDataFromObject(normal);
    if (!again || json::parse(again->getSongData().dump()) != normal) std::abort();
    for (int type = 0; type <= 5; ++type) {
        int previous = 0;
        for (const NoteChartEntry& note : SongData::getRhythmDataByInstrument(normal["array"], type)) {
            if (note.st < previous || note.st >= SongData::TIMELINE_MS + 10000 || note.ch < 1 || note.ch > 4) std::abort();
            previous = note.st;
        }
    }
    return 0;
}

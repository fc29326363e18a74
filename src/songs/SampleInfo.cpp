/*
 * Derives a placed loop's inclusive end from its start and the sound's fixed length, so a 2000 ms
 * loop at 1000 ends at 2999.
 */
#include "songs/SampleInfo.hpp"

#include "sounds/SoundData.hpp"

namespace zandrel {

SampleInfo::SampleInfo(int start, const SoundData& sound, int sampleId)
    : startTime(start),
      endTime(start + sound.length - 1),
      soundID(sound.id),
      id(sampleId),
      instrumentID(sound.instrumentID),
      _length(sound.length) {}

void SampleInfo::move(int newStartTime) {
    startTime = newStartTime;
    endTime = newStartTime + _length - 1;
}

}  // namespace zandrel

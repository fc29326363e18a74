#pragma once

namespace zandrel {

class SoundData;

// One loop placed in a song: [startTime, endTime] in ms on the song's timeline.
class SampleInfo {
public:
    // Looks the sound up in the catalogue; `sound` must be its record.
    SampleInfo(int startTime, const SoundData& sound, int id);
    // Moves the sample and recomputes its end from the sound's length.
    void move(int newStartTime);

    int startTime;
    int endTime;  // inclusive: startTime + length - 1
    int soundID;
    int id;       // unique within its song
    int instrumentID;

private:
    int _length;
};

}  // namespace zandrel

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "quorvengine/utils/SoundUtil.hpp"

namespace zandrel {

// Plays a song against a millisecond clock owned by the caller: an own song
// as one effect per placed loop, a franchise song as its one recorded track.
class SongPlayer {
public:
    // Own song: a song record's `array` (sorted by st) and its `length`.
    // Franchise song: an empty list, 0, the end callback and the performance
    // request, of which `songClass` (the track's asset) is read.
    SongPlayer(const nlohmann::json& array, int length, std::function<void()> onEnd = nullptr,
               const nlohmann::json& franchise = nullptr);

    // Prepares playing from `fromMs`; false when every loop ended before it.
    bool init(int fromMs = 0);
    // Once a frame with the song time: starts what is due and reports the end.
    void update(int64_t songTime);
    void stop();
    void cleanUp();

    int totalLength = 0;  // ms: the song's length + 1000

    // A loop due within this many ms is started now, delayed to its exact
    // start, so that frames never cut off the attack of its first note.
    static constexpr int LOOKAHEAD_MS = 20;

private:
    struct Loop {
        int st;
        int length;
        std::string soundClass;
    };
    std::vector<Loop> _loops;
    size_t _index = 0;
    std::function<void()> _onEnd;
    std::string _track;  // franchise song: its asset
    SoundUtil::Channel _trackChannel = SoundUtil::NO_CHANNEL;
    bool _playing = false;
};

}  // namespace zandrel

#include "songs/SongPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "sounds/SoundReference.hpp"

namespace zandrel {

SongPlayer::SongPlayer(const nlohmann::json& array, int length, std::function<void()> onEnd,
                       const nlohmann::json& franchise)
    : _onEnd(std::move(onEnd)) {
    if (franchise.is_object() && franchise.contains("songClass") && franchise["songClass"].is_string()) {
        _track = franchise["songClass"].get<std::string>();
        // The track's first second is decoded beside the frames while the
        // count-in runs, so that its start is heard at once; its length comes
        // from the file's header.
        SoundUtil::initSFX(_track);
        double ms = SoundUtil::lengthOf(_track);
        totalLength = static_cast<int>(std::trunc(std::max(0.0, ms))) + 1000;
        return;
    }
    const SoundReference& sounds = SoundReference::instance();
    if (array.is_array()) {
        for (const auto& element : array) {
            if (!element.is_object()) continue;
            int id = element.contains("id") && element["id"].is_number() ? static_cast<int>(element["id"].get<double>()) : 0;
            int st = element.contains("st") && element["st"].is_number() ? static_cast<int>(element["st"].get<double>()) : 0;
            const SoundData* sound = sounds.getSoundDataByID(id);
            if (!sound) continue;  // a loop that cannot sound is passed over
            _loops.push_back({st, sound->length, sound->soundClass});
            SoundUtil::initSFX(sound->soundClass);
        }
    }
    totalLength = length + 1000;
}

bool SongPlayer::init(int fromMs) {
    if (!_track.empty()) {
        SoundUtil::initSFX(_track, fromMs);  // a resume, likewise, from where it is
        return true;
    }
    _index = 0;
    while (_index < _loops.size() && _loops[_index].st + _loops[_index].length < fromMs) ++_index;
    return _index < _loops.size();
}

void SongPlayer::update(int64_t t) {
    if (!_track.empty()) {
        if (!_playing) {
            if (t >= 0) {
                _trackChannel = SoundUtil::playSFX(_track, static_cast<int>(std::min<int64_t>(t, 1 << 30)), 1);
                _playing = true;
            }
        } else if (t >= totalLength && _onEnd) {
            _onEnd();
        }
        return;
    }
    while (_index < _loops.size() && _loops[_index].st <= t + LOOKAHEAD_MS) {
        // A loop already under way starts part-way in (a start past its end
        // sounds nothing); one just ahead waits for its first sample.
        int64_t offset = std::min<int64_t>(t - _loops[_index].st, 1 << 30);
        SoundUtil::playSFX(_loops[_index].soundClass, static_cast<int>(offset), 1);
        ++_index;
    }
    if (_index >= _loops.size() && t >= totalLength && _onEnd) _onEnd();
}

void SongPlayer::stop() {
    if (!_track.empty()) {
        SoundUtil::stopSFXbyChannel(_trackChannel, false);
        _trackChannel = SoundUtil::NO_CHANNEL;
        _playing = false;
        return;
    }
    SoundUtil::stopAllSFX();
}

void SongPlayer::cleanUp() {
    _loops.clear();
    _onEnd = nullptr;
    _track.clear();
    _trackChannel = SoundUtil::NO_CHANNEL;
    _playing = false;
}

}  // namespace zandrel

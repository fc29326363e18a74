/*
 * Plays one looping background track and any number of one-shot effects through rt::Audio. A play
 * request first asks streamedFrames about the asset: a non-zero length leads to stream, which
 * decodes while playing, and zero leads to sound, which returns a clip decoded whole and kept.
 * Effect channels stay in the records until they end or are stopped, and a callback is taken out
 * of the records before it runs. The static maps have no lock, and the task started by initSFX
 * touches none of them.
 */
#include "quorvengine/utils/SoundUtil.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "runtime/app/Assets.hpp"

namespace zandrel {

std::map<std::string, std::shared_ptr<const rt::AudioClip>> SoundUtil::_soundList;
std::set<std::string> SoundUtil::_failedSounds;
std::map<std::string, std::shared_future<rt::AudioClip::LoadResult>> SoundUtil::_loading;
std::map<std::string, int64_t> SoundUtil::_lengths;
std::map<std::string, std::shared_ptr<rt::AudioStream>> SoundUtil::_ready;
std::string SoundUtil::_currentBGM;
SoundUtil::Channel SoundUtil::_currentBGMChannel = NO_CHANNEL;
SoundUtil::Channel SoundUtil::_sfxChannel = NO_CHANNEL;
double SoundUtil::_transform = 1;
std::map<SoundUtil::Channel, std::function<void()>> SoundUtil::_callbackReference;
std::map<std::string, std::set<SoundUtil::Channel>> SoundUtil::_channelReference;
bool SoundUtil::_muteBGM = false;

namespace {

// Falls back to the relative path when the asset lookup comes back empty, so the loader still gets
// a name to try.
std::string soundPath(const std::string& asset) {
    std::string relative = "music/" + asset + ".ogg";
    std::string path = rt::Assets::path(relative);
    return path.empty() ? relative : path;
}

// Rounds to the nearest frame. Negative ms give a negative frame, which stream and initSFX raise
// to 0.
int64_t frameAt(double ms) { return static_cast<int64_t>(std::llround(ms * rt::AudioClip::RATE / 1000.0)); }

}  // namespace

// Looks for a kept clip, then a load begun by initSFX, and only then decodes on the calling
// thread. A failure is not kept, so the next call tries the file again; _failedSounds only limits
// the message.
std::shared_ptr<const rt::AudioClip> SoundUtil::sound(const std::string& asset) {
    auto it = _soundList.find(asset);
    if (it != _soundList.end()) return it->second;
    rt::AudioClip::LoadResult loaded;
    auto pending = _loading.find(asset);
    if (pending != _loading.end()) {
        loaded = pending->second.get();  // waits only when the load is still running
        _loading.erase(pending);
    } else {
        loaded = rt::AudioClip::load(soundPath(asset));
    }
    if (!loaded.clip) {
        // Said once per sound; the game goes on without it.
        if (_failedSounds.insert(asset).second) std::fprintf(stderr, "zandrel: %s\n", loaded.error.c_str());
        return nullptr;
    }
    _soundList[asset] = loaded.clip;
    return loaded.clip;
}

int64_t SoundUtil::streamedFrames(const std::string& asset) {
    auto known = _lengths.find(asset);
    if (known != _lengths.end()) return known->second;
    // The header tells the length without decoding; a file that cannot be
    // read is left to the whole decoding, which says why.
    double ms = rt::oggPlayingLength(soundPath(asset)).ms;
    // An unreadable file gives -1 ms and so 0, like a short one: 29999 ms yields 0, 30000 ms the
    // frame count. The zero is stored too, so the header is read once per asset until cleanUp.
    int64_t frames = ms >= STREAM_FROM_MS ? frameAt(ms) : 0;
    _lengths[asset] = frames;
    return frames;
}

std::shared_ptr<rt::AudioStream> SoundUtil::stream(const std::string& asset, int64_t frames, double startMs,
                                                   int64_t plays) {
    const int64_t startFrame = frameAt(startMs);
    auto ready = _ready.find(asset);
    if (ready != _ready.end()) {
        auto made = std::move(ready->second);
        _ready.erase(ready);  // a stream serves one play
        // Streams in _ready are made for a single play, so looping music cannot use one. One that
        // does not fit the start frame has already left _ready and is dropped here.
        if (plays == 1 && made->canStartAt(startFrame)) return made;
    }
    return std::make_shared<rt::AudioStream>(soundPath(asset), frames, std::max<int64_t>(0, startFrame), plays);
}

SoundUtil::Channel SoundUtil::startBGM(const std::string& asset, double volume) {
    auto& audio = rt::Audio::instance();
    const auto gain = static_cast<float>(volume);
    // The loop count goes into the stream itself, while a whole clip gets it through play.
    if (int64_t frames = streamedFrames(asset)) return audio.play(stream(asset, frames, 0, BGM_LOOPS), 0, gain);
    auto clip = sound(asset);
    return clip ? audio.play(clip, 0, gain, BGM_LOOPS) : NO_CHANNEL;
}

double SoundUtil::lengthOf(const std::string& asset) {
    auto it = _soundList.find(asset);
    if (it != _soundList.end()) return it->second->durationMs();
    // Not stored in _lengths, so each call for a sound that is not kept reads the header again.
    return rt::oggPlayingLength(soundPath(asset)).ms;
}

void SoundUtil::playBGM(const std::string& asset, double volume) {
    // A track that cannot be loaded changes nothing: the current one plays on. A long track passes
    // on its length alone and is not decoded here.
    if (!streamedFrames(asset) && !sound(asset)) return;
    if (_muteBGM) {
        // Remembered only: bgmOn starts it.
        if (asset != _currentBGM && _currentBGMChannel != NO_CHANNEL) rt::Audio::instance().stop(_currentBGMChannel);
        if (asset != _currentBGM) _currentBGMChannel = NO_CHANNEL;
        _currentBGM = asset;
        return;
    }
    // The new volume is not applied on this path. With no channel, as after a start that failed,
    // the same track is started again.
    if (asset == _currentBGM && _currentBGMChannel != NO_CHANNEL) return;  // plays on from where it is
    if (_currentBGMChannel != NO_CHANNEL) rt::Audio::instance().stop(_currentBGMChannel);
    _currentBGM = asset;
    _currentBGMChannel = startBGM(asset, volume);
}

void SoundUtil::stopBGM() {
    if (_currentBGMChannel != NO_CHANNEL) rt::Audio::instance().stop(_currentBGMChannel);
    _currentBGMChannel = NO_CHANNEL;
    // Clearing the name leaves bgmOn nothing to restart, unlike bgmOff, which keeps it.
    _currentBGM.clear();
}

void SoundUtil::bgmOff() {
    _muteBGM = true;
    if (_currentBGMChannel != NO_CHANNEL) rt::Audio::instance().stop(_currentBGMChannel);
    _currentBGMChannel = NO_CHANNEL;
}

void SoundUtil::bgmOn() {
    _muteBGM = false;
    if (_currentBGM.empty()) return;
    // Restarting must not leave the old channel sounding under the new one.
    if (_currentBGMChannel != NO_CHANNEL) rt::Audio::instance().stop(_currentBGMChannel);
    // Begins the track from its start at volume 1; the volume given to playBGM is not kept.
    _currentBGMChannel = startBGM(_currentBGM, 1);
}

SoundUtil::Channel SoundUtil::playSFX(const std::string& asset, int startMs, double volume,
                                      std::function<void()> callback) {
    const int64_t frames = streamedFrames(asset);
    auto clip = frames ? nullptr : sound(asset);
    if (!frames && !clip) return NO_CHANNEL;
    _transform = volume;
    // The end of every effect is watched, so that finished channels leave the records.
    auto onEnd = [](Channel ended) { effectEnded(ended); };
    auto& audio = rt::Audio::instance();
    const auto gain = static_cast<float>(_transform);
    // The stream and play both get the start. For -500 ms the stream is made from frame 0, and
    // play receives the -500 that delays it.
    Channel channel = frames ? audio.play(stream(asset, frames, startMs, 1), startMs, gain, onEnd)
                             : audio.play(clip, startMs, gain, 1, onEnd);
    if (channel == NO_CHANNEL) return NO_CHANNEL;
    // Recorded only once a channel exists, so a failed start leaves no callback behind.
    if (callback) _callbackReference[channel] = std::move(callback);
    _channelReference[asset].insert(channel);
    _sfxChannel = channel;
    return channel;
}

void SoundUtil::initSFX(const std::string& asset, int startMs) {
    if (int64_t frames = streamedFrames(asset)) {
        const int64_t startFrame = std::max<int64_t>(0, frameAt(startMs));
        auto ready = _ready.find(asset);
        // A stream that can already serve this start is kept; otherwise the one made below
        // replaces it.
        if (ready != _ready.end() && ready->second->canStartAt(startFrame)) return;
        if (!rt::Audio::instance().hasOutput()) return;
        auto made = std::make_shared<rt::AudioStream>(soundPath(asset), frames, startFrame, 1);
        rt::Audio::instance().prepare(made);
        _ready[asset] = std::move(made);
        return;
    }
    // A clip already decoded or on its way needs no second load.
    if (_soundList.count(asset) || _loading.count(asset)) return;
    // Even a loop takes some milliseconds to decode: do it beside the frames.
    std::string path = soundPath(asset);
    // The path is found beforehand and captured by value, so the task reads no shared state. sound
    // collects the result and moves it to _soundList.
    _loading[asset] = std::async(std::launch::async, [path] { return rt::AudioClip::load(path); }).share();
}

// Searches every asset's set, since the records are not keyed by channel, and drops sets left
// empty. The callback is moved out before its entry is erased, so the caller can run it while it
// starts or stops other effects. An unknown channel gives an empty function, so a callback taken
// once is not handed out again.
std::function<void()> SoundUtil::forgetChannel(Channel channel) {
    for (auto it = _channelReference.begin(); it != _channelReference.end();) {
        it->second.erase(channel);
        it = it->second.empty() ? _channelReference.erase(it) : std::next(it);
    }
    auto cb = _callbackReference.find(channel);
    if (cb == _callbackReference.end()) return nullptr;
    auto callback = std::move(cb->second);
    _callbackReference.erase(cb);
    return callback;
}

void SoundUtil::effectEnded(Channel channel) {
    if (auto callback = forgetChannel(channel)) callback();
}

void SoundUtil::stopAllSFX(bool callCallbacks) {
    if (callCallbacks) {
        // A callback may start another effect; that one is stopped below too.
        std::vector<std::function<void()>> pending;
        // Copied out first, so that a callback calling playSFX does not change the map being
        // walked.
        for (auto& [channel, callback] : _callbackReference) pending.push_back(callback);
        _callbackReference.clear();
        for (auto& callback : pending)
            if (callback) callback();
    }
    // Drops callbacks of effects started by the callbacks just run; those are stopped without
    // being called.
    _callbackReference.clear();
    for (auto& [asset, channels] : _channelReference)
        for (Channel channel : channels) rt::Audio::instance().stop(channel);
    _channelReference.clear();
}

void SoundUtil::stopSFXbyChannel(Channel channel, bool callCallback) {
    if (channel == NO_CHANNEL) return;
    // Only the play this channel was returned for: ids are never reused.
    rt::Audio::instance().stop(channel);
    auto callback = forgetChannel(channel);
    if (callCallback && callback) callback();
}

// An effect still sounding finds no record when it ends, so its callback does not run. The mute
// switch keeps its value.
void SoundUtil::cleanUp() {
    _soundList.clear();
    _loading.clear();  // a load still running is waited for here
    _lengths.clear();
    _ready.clear();
    _failedSounds.clear();
    _currentBGM.clear();
    _currentBGMChannel = NO_CHANNEL;
    _sfxChannel = NO_CHANNEL;
    _callbackReference.clear();
    _channelReference.clear();
}

}  // namespace zandrel

#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "runtime/audio/Audio.hpp"

namespace zandrel {

// All sound of the game: one looping background track at a time and one-shot
// effects that can start part-way in, at a volume, with a callback when they
// end. A sound asset is named by its name ("BGMHub", "SFXDrum1"); its file is
// music/<name>.ogg among the assets. Each short sound is decoded on first use
// and kept; a long one (the music, the songs) is decoded while it plays.
class SoundUtil {
public:
    using Channel = rt::Audio::VoiceId;
    static constexpr Channel NO_CHANNEL = 0;
    static constexpr int64_t BGM_LOOPS = 999999;
    // Sounds at least this long are decoded while they play.
    static constexpr double STREAM_FROM_MS = 30000;

    SoundUtil() = delete;

    static void playBGM(const std::string& asset, double volume = 1);
    static void stopBGM();
    static void bgmOff();
    static void bgmOn();
    // Whether the music is switched off; every start of the game begins with it on.
    static bool muteBGM() { return _muteBGM; }

    // Plays the sound once from `startMs` into it (a negative start begins it
    // that many ms from now, to the sample); the callback runs once,
    // on the main thread, when it has played to its end. NO_CHANNEL (and no
    // callback ever) when no channel could be had.
    static Channel playSFX(const std::string& asset, int startMs = 0, double volume = 1,
                           std::function<void()> callback = nullptr);
    // Starts loading the sound now, off the main thread, so that its first
    // play does not wait (a play before the load is done waits for it). A long
    // sound is decoded ahead from `startMs`, for a play from there (or a little later).
    static void initSFX(const std::string& asset, int startMs = 0);
    // Settles the pending callbacks (runs them when asked) and stops every effect.
    static void stopAllSFX(bool callCallbacks = true);
    static void stopSFXbyChannel(Channel channel, bool callCallback = true);
    // Forgets every sound, the track, the channels and the callbacks without
    // stopping anything; audio still sounding stays alive until it ends.
    static void cleanUp();

    // The playing length of a sound in ms, read from its file's header
    // without decoding; -1 when the file cannot be read.
    static double lengthOf(const std::string& asset);

private:
    static std::shared_ptr<const rt::AudioClip> sound(const std::string& asset);
    // The playing length in frames of a sound decoded while it plays; 0 when
    // it is short (or cannot be read).
    static int64_t streamedFrames(const std::string& asset);
    // A stream of the sound for a play from `startMs`: the one made ready for
    // it by initSFX, else a new one.
    static std::shared_ptr<rt::AudioStream> stream(const std::string& asset, int64_t frames, double startMs,
                                                   int64_t plays);
    // Starts the background track from its beginning; NO_CHANNEL when it cannot sound.
    static Channel startBGM(const std::string& asset, double volume);
    static void effectEnded(Channel channel);
    // Drops the channel from the records; its pending callback, if any.
    static std::function<void()> forgetChannel(Channel channel);

    static std::map<std::string, std::shared_ptr<const rt::AudioClip>> _soundList;
    static std::set<std::string> _failedSounds;
    static std::map<std::string, std::shared_future<rt::AudioClip::LoadResult>> _loading;
    static std::map<std::string, int64_t> _lengths;  // frames, by asset; 0: decoded whole
    static std::map<std::string, std::shared_ptr<rt::AudioStream>> _ready;  // made ready by initSFX
    static std::string _currentBGM;  // empty: none
    static Channel _currentBGMChannel;
    static Channel _sfxChannel;
    static double _transform;
    static std::map<Channel, std::function<void()>> _callbackReference;
    // Every effect channel still sounding, by asset (all of them, not only the latest).
    static std::map<std::string, std::set<Channel>> _channelReference;
    static bool _muteBGM;
};

}  // namespace zandrel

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
// music/<name>.ogg among the assets. Each sound is loaded on first use and kept.
class SoundUtil {
public:
    using Channel = rt::Audio::VoiceId;
    static constexpr Channel NO_CHANNEL = 0;
    static constexpr int64_t BGM_LOOPS = 999999;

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
    // play does not wait (a play before the load is done waits for it).
    static void initSFX(const std::string& asset);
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
    static void effectEnded(Channel channel);
    // Drops the channel from the records; its pending callback, if any.
    static std::function<void()> forgetChannel(Channel channel);

    static std::map<std::string, std::shared_ptr<const rt::AudioClip>> _soundList;
    static std::set<std::string> _failedSounds;
    static std::map<std::string, std::shared_future<rt::AudioClip::LoadResult>> _loading;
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

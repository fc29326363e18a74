#include "runtime/audio/Audio.hpp"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/app/App.hpp"

namespace rt {

namespace {

void audioCallback(void* userdata, Uint8* stream, int len) {
    auto* mixer = static_cast<Mixer*>(userdata);
    mixer->render(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / (sizeof(float) * 2));
}

// alsa-lib writes lines of its own to stderr when the machine has no sound
// card; the game's one line about the missing device says what matters.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The frame nearest to `ms`.
int64_t frameAt(double ms) { return static_cast<int64_t>(std::llround(ms * AudioClip::RATE / 1000.0)); }

}  // namespace

Audio& Audio::instance() {
    // Never destroyed: the audio thread may still call into the mixer while
    // static objects are torn down; the device is closed at exit instead.
    static Audio* audio = [] {
        auto* a = new Audio();
        std::atexit([] { Audio::instance().shutdown(); });
        return a;
    }();
    return *audio;
}

void Audio::useManualOutput() {
    if (deviceOpen_) return;
    manual_ = true;
    triedDevice_ = true;
}

bool Audio::hasOutput() { return manual_ || openDevice(); }

bool Audio::openDevice() {
    // SDL_Quit (an App going away) closes the device behind our back: open it again.
    if (deviceOpen_ && SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        deviceOpen_ = false;
        triedDevice_ = false;
        device_ = 0;
    }
    if (triedDevice_) return deviceOpen_;
    triedDevice_ = true;
    snd_lib_error_set_handler(quietAlsa);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "zandrel: no sound (%s); the game goes on silently\n", SDL_GetError());
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::RATE;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = BUFFER_FRAMES;
    want.callback = audioCallback;
    want.userdata = &mixer_;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "zandrel: no sound device (%s); the game goes on silently\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    deviceOpen_ = true;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Audio::ensurePump() {
    if (pump_.connected() || !App::exists()) return;
    pump_ = App::current().addPump([] { Audio::instance().deliverCompletions(); });
}

Audio::VoiceId Audio::play(const std::shared_ptr<const AudioClip>& clip, double startMs, float volume, int64_t plays,
                           EndCallback onEnd) {
    if (!clip || !hasOutput()) return 0;
    ensurePump();  // ended voices are collected (and their clips released) every frame
    return track(mixer_.play(clip, frameAt(startMs), volume, plays), std::move(onEnd));
}

Audio::VoiceId Audio::play(const std::shared_ptr<AudioStream>& stream, double startMs, float volume,
                           EndCallback onEnd) {
    if (!stream || !hasOutput()) return 0;
    ensurePump();
    int64_t startFrame = frameAt(startMs);
    if (!stream->canStartAt(startFrame)) return 0;
    decoder_.add(stream);
    return track(mixer_.play(stream, startFrame, volume), std::move(onEnd));
}

Audio::VoiceId Audio::track(VoiceId id, EndCallback onEnd) {
    if (id != 0 && onEnd) onEnd_[id] = std::move(onEnd);
    return id;
}

void Audio::render(float* out, size_t frames) {
    // In device-sized pieces: the decoder works ahead of each, as it would of the device.
    for (size_t done = 0; done < frames;) {
        size_t n = std::min<size_t>(BUFFER_FRAMES, frames - done);
        mixer_.awaitStreams(n, 5000);
        mixer_.render(out + done * 2, n);
        done += n;
    }
}

bool Audio::stop(VoiceId id) {
    onEnd_.erase(id);
    return mixer_.stop(id);
}

void Audio::stopAll() {
    onEnd_.clear();
    mixer_.stopAll();
}

void Audio::deliverCompletions() {
    for (VoiceId id : mixer_.takeFinished()) {
        auto it = onEnd_.find(id);
        if (it == onEnd_.end()) continue;
        auto callback = std::move(it->second);
        onEnd_.erase(it);
        if (callback) callback(id);
    }
}

void Audio::shutdown() {
    if (deviceOpen_ && SDL_WasInit(SDL_INIT_AUDIO) != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceOpen_ = false;
        device_ = 0;
    }
    decoder_.stop();
}

}  // namespace rt

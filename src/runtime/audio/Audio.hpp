#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/audio/AudioClip.hpp"
#include "runtime/audio/Mixer.hpp"
#include "runtime/audio/StreamDecoder.hpp"
#include "runtime/event/Connection.hpp"

namespace rt {

// The one sound output of the process: our mixer on SDL's audio device
// (44.1 kHz stereo, 512-frame buffers so that a tap and its sound line up).
// When no device can be opened the game goes on silently: play() gives no
// voice and says why once on stderr.
//
// End callbacks never run on the audio thread: voices that end are queued
// and deliverCompletions() runs their callbacks on the main thread. It is a
// pump of the running App, registered on first use. Streams are decoded on a
// thread of their own (StreamDecoder), which shutdown() joins.
class Audio {
public:
    using VoiceId = Mixer::VoiceId;
    static constexpr int BUFFER_FRAMES = 512;

    static Audio& instance();

    // Tests: no device; the caller renders the mixer's output by hand. Must be
    // chosen before the first play (later calls change nothing once a device is open).
    void useManualOutput();
    bool manualOutput() const { return manual_; }
    // True when sound can be heard (or rendered, in manual mode).
    bool hasOutput();

    using EndCallback = std::function<void(VoiceId)>;
    // Plays `clip` from `startMs` (rounded to the nearest sample; a negative
    // start begins the clip that many ms from now) at `volume`,
    // `plays` times in all; `onEnd` gets the voice on the main thread when it
    // has played to its end (never after stop()). 0 when there is no output or
    // no free voice.
    VoiceId play(const std::shared_ptr<const AudioClip>& clip, double startMs, float volume, int64_t plays = 1,
                 EndCallback onEnd = nullptr);
    // The same for a long sound decoded while it plays (see AudioStream), as
    // many times as the stream lasts; a stream serves one play, and must be
    // able to start there (0 otherwise).
    VoiceId play(const std::shared_ptr<AudioStream>& stream, double startMs, float volume, EndCallback onEnd = nullptr);
    // Has the decoder thread fill `stream` from its first frame on, before it plays.
    void prepare(const std::shared_ptr<AudioStream>& stream) { decoder_.add(stream); }
    // Stops the voice and forgets its end callback; true when it was sounding.
    bool stop(VoiceId id);
    void stopAll();
    bool isPlaying(VoiceId id) const { return mixer_.isPlaying(id); }

    // Runs the end callbacks of the voices that have ended; the App's pump calls it.
    void deliverCompletions();

    Mixer& mixer() { return mixer_; }
    // Renders by hand (manual output): `frames` frames into `out`, as a device
    // would hear it with the decoder thread always in time.
    void render(float* out, size_t frames);

    // Closes the device and joins the decoder thread (at exit).
    void shutdown();

private:
    Audio() = default;
    bool openDevice();
    void ensurePump();

    VoiceId track(VoiceId id, EndCallback onEnd);

    Mixer mixer_;
    StreamDecoder decoder_;
    bool manual_ = false;
    bool triedDevice_ = false;
    bool deviceOpen_ = false;
    uint32_t device_ = 0;
    std::map<VoiceId, EndCallback> onEnd_;
    // Connected while the current App pumps this; it reads as disconnected
    // once that App has gone.
    Connection pump_;
};

}  // namespace rt

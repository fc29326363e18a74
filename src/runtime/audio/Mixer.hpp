#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/audio/AudioClip.hpp"
#include "runtime/audio/AudioStream.hpp"

namespace rt {

// Our mixer: a fixed number of voices, each a clip (or a stream) played from
// a start frame at a volume, summed into float stereo. render() runs on the
// audio thread; everything else on the main thread, which holds the lock they
// share only for a few steps on the voice list: it never decodes, allocates or
// frees a sound under it. A voice id is never reused, so a stale id can only
// name a play that is over.
class Mixer {
public:
    using VoiceId = uint64_t;  // 0: no voice
    static constexpr int DEFAULT_VOICES = 32;

    explicit Mixer(int maxVoices = DEFAULT_VOICES);

    // Starts `clip` at `startFrame` (which may lie past its end: the voice then
    // ends at once, silent; a negative start waits that many frames first, so
    // that a sound can begin exactly on a coming sample), playing it `plays`
    // times in all (at least once).
    // Returns 0 when every voice is busy.
    VoiceId play(std::shared_ptr<const AudioClip> clip, int64_t startFrame, float volume, int64_t plays = 1);
    // The same for a stream, from `startFrame` (see AudioStream::canStartAt),
    // as many times as the stream lasts. The position runs on with the output
    // whether or not the stream keeps up.
    VoiceId play(std::shared_ptr<AudioStream> stream, int64_t startFrame, float volume);
    // Stops a voice; true when it was still sounding. A stopped voice never
    // shows up in takeFinished().
    bool stop(VoiceId id);
    void stopAll();
    bool isPlaying(VoiceId id) const;
    void setVolume(VoiceId id, float volume);
    int activeVoices() const;

    // Mixes `frames` frames of interleaved stereo into `out` (overwritten),
    // clamped to [-1, 1].
    void render(float* out, size_t frames);
    // The voices that played to their end since the last call, in the order
    // they ended; their clips are released here, on the caller's thread.
    std::vector<VoiceId> takeFinished();
    // Waits (up to `timeoutMs`) until every stream has its next `frames`
    // frames decoded; for output rendered by hand, which must not hear gaps.
    void awaitStreams(size_t frames, int timeoutMs);

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<AudioStream> stream;  // instead of a clip; pos counts along the whole play
        int64_t pos = 0;
        int64_t playsLeft = 1;
        float volume = 1;
    };
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    size_t maxVoices_;
    VoiceId nextId_ = 1;
    std::vector<Voice> finished_;
    VoiceId start(Voice v, int64_t startFrame, float volume);
    // Mixes one voice into `out`; true when it has ended.
    static bool mixClip(Voice& v, float* out, size_t frames);
    static bool mixStream(Voice& v, float* out, size_t frames);
};

}  // namespace rt

/*
 * Sums the playing voices into one stereo buffer and hands ended ones back to be released
 * elsewhere. Both play() forms fill a Voice and pass it to start(), which puts it in voices_;
 * render() advances each voice and moves it to finished_ when it ends, and takeFinished() empties
 * that list. One mutex guards both lists and the id counter. Vectors that receive dropped voices
 * are declared before the lock is taken, so they are destroyed after it is released.
 */
#include "runtime/audio/Mixer.hpp"

#include <algorithm>

namespace rt {

Mixer::Mixer(int maxVoices) : maxVoices_(static_cast<size_t>(std::max(1, maxVoices))) {
    // Reserving both lists up front lets start() add voices up to the limit without allocating
    // under the lock.
    voices_.reserve(maxVoices_);
    finished_.reserve(maxVoices_);
}

Mixer::VoiceId Mixer::play(std::shared_ptr<const AudioClip> clip, int64_t startFrame, float volume, int64_t plays) {
    if (!clip) return 0;
    Voice v;
    v.clip = std::move(clip);
    v.playsLeft = std::max<int64_t>(1, plays);
    return start(std::move(v), startFrame, volume);
}

Mixer::VoiceId Mixer::play(std::shared_ptr<AudioStream> stream, int64_t startFrame, float volume) {
    if (!stream) return 0;
    Voice v;
    v.stream = std::move(stream);
    return start(std::move(v), startFrame, volume);
}

Mixer::VoiceId Mixer::start(Voice v, int64_t startFrame, float volume) {
    v.pos = startFrame;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    if (voices_.size() >= maxVoices_) return 0;  // v, and its sound, go after the lock
    v.id = nextId_++;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

bool Mixer::stop(VoiceId id) {
    // Released after the lock: freeing a sound (closing a stream's file) never holds up the audio thread.
    std::vector<Voice> dropped;
    // Two is enough, one voice from each list, and reserving before the lock keeps push_back from
    // allocating under it.
    dropped.reserve(2);
    std::lock_guard<std::mutex> lock(mutex_);
    auto takeFrom = [&](std::vector<Voice>& list) {
        auto it = std::find_if(list.begin(), list.end(), [id](const Voice& v) { return v.id == id; });
        if (it == list.end()) return false;
        dropped.push_back(std::move(*it));
        list.erase(it);
        return true;
    };
    bool sounding = takeFrom(voices_);
    // A voice that ended but was not collected yet is stopped too: no completion.
    takeFrom(finished_);
    return sounding;
}

void Mixer::stopAll() {
    std::vector<Voice> dropped;
    dropped.reserve(maxVoices_);
    std::lock_guard<std::mutex> lock(mutex_);
    // The swap leaves voices_ with the empty buffer reserved above, so its capacity stays at least
    // maxVoices_. finished_ is untouched: voices that had already ended are still reported by
    // takeFinished().
    dropped.swap(voices_);
}

bool Mixer::isPlaying(VoiceId id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

void Mixer::setVolume(VoiceId id, float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& v : voices_)
        if (v.id == id) v.volume = std::clamp(volume, 0.0f, 1.0f);
}

int Mixer::activeVoices() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(voices_.size());
}

namespace {
// Maps 16-bit samples to floats: -32768 becomes -1.0 and 16384 becomes 0.5.
constexpr float SCALE = 1.0f / 32768.0f;
}  // namespace

bool Mixer::mixClip(Voice& v, float* out, size_t frames) {
    const int64_t length = static_cast<int64_t>(v.clip->frames());
    const int16_t* data = v.clip->data();
    const float gain = v.volume * SCALE;
    size_t written = 0;
    if (v.pos < 0) {  // still waiting for its first sample
        // With pos at -100 and 512 frames to fill, the first 100 stay silent and the sound starts
        // at output frame 100.
        size_t wait = static_cast<size_t>(std::min<int64_t>(-v.pos, static_cast<int64_t>(frames)));
        v.pos += static_cast<int64_t>(wait);
        written = wait;
    }
    while (written < frames) {
        if (v.pos >= length) {
            // The test for an empty clip keeps the loop from spinning, since such a clip would
            // never advance written. A clip ending exactly with the buffer leaves the loop first
            // and is reported as ended on the next call.
            if (--v.playsLeft <= 0 || length == 0) return true;
            v.pos = 0;
        }
        size_t n = static_cast<size_t>(std::min<int64_t>(length - v.pos, static_cast<int64_t>(frames - written)));
        const int16_t* src = data + v.pos * 2;
        float* dst = out + written * 2;
        for (size_t i = 0; i < n * 2; ++i) dst[i] += src[i] * gain;
        v.pos += static_cast<int64_t>(n);
        written += n;
    }
    return false;
}

bool Mixer::mixStream(Voice& v, float* out, size_t frames) {
    size_t written = 0;
    if (v.pos < 0) {
        size_t wait = static_cast<size_t>(std::min<int64_t>(-v.pos, static_cast<int64_t>(frames)));
        v.pos += static_cast<int64_t>(wait);
        written = wait;
    }
    // Repeats are already part of endFrame(), so playsLeft plays no role for streams.
    const int64_t end = v.stream->endFrame();
    if (written < frames && v.pos < end) {
        size_t n = static_cast<size_t>(std::min<int64_t>(end - v.pos, static_cast<int64_t>(frames - written)));
        v.stream->mix(out + written * 2, v.pos, n, v.volume * SCALE);
        // Moves by n even where the stream had nothing decoded, which keeps the voice in step with
        // the output.
        v.pos += static_cast<int64_t>(n);
        written += n;
    }
    return v.pos >= end;
}

void Mixer::render(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t vi = 0; vi < voices_.size();) {
        Voice& v = voices_[vi];
        bool ended = v.stream ? mixStream(v, out, frames) : mixClip(v, out, frames);
        if (ended) {
            // The sound is released by takeFinished() on the main thread, never here.
            finished_.push_back(std::move(v));
            // The next voice slides into this slot, so vi stays where it is; erasing keeps the
            // order of the remaining voices.
            voices_.erase(voices_.begin() + static_cast<long>(vi));
        } else {
            ++vi;
        }
    }
    // Clamped only after all voices are summed: 0.8 + 0.7 - 0.6 comes out as 0.9, while clamping
    // on the way would give 0.4.
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::awaitStreams(size_t frames, int timeoutMs) {
    std::vector<std::pair<std::shared_ptr<AudioStream>, int64_t>> streams;
    streams.reserve(maxVoices_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& v : voices_)
            if (v.stream) streams.emplace_back(v.stream, v.pos);
    }
    // Waits without the mutex, so render() can go on; the copied pointers keep the streams alive
    // meanwhile. The timeout counts for each stream in turn: three stalled streams at 50 ms can
    // take 150 ms.
    for (const auto& [stream, pos] : streams) stream->waitReady(pos, frames, timeoutMs);
}

std::vector<Mixer::VoiceId> Mixer::takeFinished() {
    std::vector<Voice> done;
    done.reserve(maxVoices_);  // becomes finished_: no allocation on the audio thread
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // render() gets the reserved buffer to fill, and the sounds in done are released on
        // return, outside the lock.
        done.swap(finished_);
    }
    std::vector<VoiceId> ids;
    ids.reserve(done.size());
    for (auto& v : done) ids.push_back(v.id);
    return ids;
}

}  // namespace rt

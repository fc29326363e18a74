#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

class OggDecoder;

// A long sound decoded in pieces while it plays: the decoder thread fills a
// ring of frames ahead of the audio thread, which only ever takes what is
// there. Frames are counted along the play: frame f is sample f % frames() of
// the file, so repeated plays run on without a gap.
//
// One producer (decodeAhead) and one consumer (mix) may run at the same time
// on two threads; neither waits for the other. A consumer that finds its
// frames not decoded yet hears silence and moves on, so the playing position
// always follows the output; the producer then skips to where the consumer is.
class AudioStream {
public:
    static constexpr size_t RING_FRAMES = 44100;  // one second ahead
    static constexpr size_t PIECE_FRAMES = 4096;  // decoded at a time

    // `frames`: the file's playing length (from its header); the play starts
    // at `firstFrame` (0 or more) and lasts `plays` times the length in all.
    AudioStream(std::string path, int64_t frames, int64_t firstFrame, int64_t plays);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    int64_t frames() const { return frames_; }
    int64_t firstFrame() const { return first_; }
    int64_t endFrame() const { return end_; }
    // Whether a play from `frame` can use this stream (it has not passed it).
    bool canStartAt(int64_t frame) const;

    // Audio thread: adds frames [from, from + count) times `gain` into the
    // interleaved `out`; what is not decoded yet stays silent. Never blocks or
    // allocates. Calls go forward: a later call never starts before an earlier one ended.
    void mix(float* out, int64_t from, size_t count, float gain);

    // Decoder thread: decodes one piece when there is room; true when it did
    // work (more may follow at once), false when full, ended or failed.
    bool decodeAhead();
    // Whether frames [from, from + count) are decoded (or past the end).
    bool ready(int64_t from, size_t count) const;
    // Waits until ready(from, count), the stream failed, or `timeoutMs` passed.
    bool waitReady(int64_t from, size_t count, int timeoutMs) const;
    bool failed() const { return failed_.load(std::memory_order_acquire); }

private:
    void publish(int64_t written);

    const std::string path_;
    const int64_t frames_;
    const int64_t first_;
    const int64_t end_;
    std::vector<int16_t> ring_;  // RING_FRAMES stereo frames; slot of frame f: f % RING_FRAMES
    std::vector<int16_t> piece_;  // decoder thread only
    std::unique_ptr<OggDecoder> decoder_;  // decoder thread only
    int64_t decoded_ = 0;  // decoder thread only: the next frame it decodes
    int64_t filePos_ = -1;  // decoder thread only: where the decoder reads next in the file
    int64_t audioEnd_ = INT64_MAX;  // decoder thread only: where the file's audio really ends
    // Frames below written_ (and from read_ on) are in the ring.
    std::atomic<int64_t> written_;
    std::atomic<int64_t> read_;
    std::atomic<bool> failed_{false};
    mutable std::mutex filledMutex_;
    mutable std::condition_variable filled_;
};

}  // namespace rt

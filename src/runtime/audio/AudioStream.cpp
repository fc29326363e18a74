/*
 * Decodes a sound file piece by piece into a ring that the mixing side empties, with atomics as
 * the link between the two. decodeAhead() opens the file on its first working run, copies a piece
 * into the ring and raises written_ through publish(); mix() adds what lies below written_ and
 * then raises read_, which gives the slots back. Positions grow along the whole play and are
 * reduced only to find a ring slot or a file frame. A failure is final: once failed_ is set,
 * decodeAhead() does nothing more.
 */
#include "runtime/audio/AudioStream.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "runtime/audio/OggDecoder.hpp"

namespace rt {

// The end is counted from file frame 0, not from firstFrame: 1000 frames played twice from frame
// 300 give end_ 2000, so 1700 are heard.
AudioStream::AudioStream(std::string path, int64_t frames, int64_t firstFrame, int64_t plays)
    : path_(std::move(path)),
      frames_(std::max<int64_t>(0, frames)),
      first_(std::max<int64_t>(0, firstFrame)),
      end_(frames_ * std::max<int64_t>(1, plays)),
      ring_(RING_FRAMES * 2),
      piece_(PIECE_FRAMES * 2),
      decoded_(first_),
      written_(first_),
      read_(first_) {}

// Defined here because the header only forward-declares OggDecoder, and unique_ptr needs the full
// type to delete it.
AudioStream::~AudioStream() = default;

bool AudioStream::canStartAt(int64_t frame) const {
    int64_t f = std::max<int64_t>(0, frame);
    return f >= read_.load(std::memory_order_acquire) && f - first_ <= static_cast<int64_t>(RING_FRAMES / 2);
}

void AudioStream::mix(float* out, int64_t from, size_t count, float gain) {
    const int64_t to = from + static_cast<int64_t>(count);
    const int64_t lo = std::max(from, first_);
    // The acquire pairs with the release in publish(), so samples copied before written_ rose are
    // visible here.
    const int64_t hi = std::min(to, written_.load(std::memory_order_acquire));
    for (int64_t f = lo; f < hi;) {
        // Up to the end of the ring, then round.
        const size_t slot = static_cast<size_t>(f % static_cast<int64_t>(RING_FRAMES));
        const size_t n = std::min(static_cast<size_t>(hi - f), RING_FRAMES - slot);
        const int16_t* src = ring_.data() + slot * 2;
        float* dst = out + (f - from) * 2;
        for (size_t i = 0; i < n * 2; ++i) dst[i] += src[i] * gain;
        f += static_cast<int64_t>(n);
    }
    // Frees the slots just read (and any that were never filled in time).
    if (to > read_.load(std::memory_order_relaxed)) read_.store(to, std::memory_order_release);
}

bool AudioStream::decodeAhead() {
    if (failed_.load(std::memory_order_relaxed) || frames_ == 0) return false;
    const int64_t read = read_.load(std::memory_order_acquire);
    if (decoded_ < read) decoded_ = read;  // the audio thread got ahead: skip to it
    if (decoded_ >= end_) {
        publish(decoded_);
        return false;
    }
    const int64_t inFile = decoded_ % frames_;
    // A piece never crosses the end of the file: with 100000 frames and decoded_ at 98304 it is
    // 1696 long, and the next one starts at file frame 0.
    const int64_t want = std::min({static_cast<int64_t>(PIECE_FRAMES), end_ - decoded_, frames_ - inFile});
    // Waits for room for the whole piece: with read at 0, ten full pieces fill 40960 slots and the
    // 3140 left are too few for an eleventh.
    if (read + static_cast<int64_t>(RING_FRAMES) - decoded_ < want) return false;  // full
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "zandrel: %s\n", why.c_str());
        failed_.store(true, std::memory_order_release);
        publish(written_.load(std::memory_order_relaxed));
        return false;
    };
    if (!decoder_) {
        decoder_ = std::make_unique<OggDecoder>();
        std::string error = decoder_->open(path_);
        if (!error.empty()) return fail(error);
        filePos_ = 0;
    }
    long n = 0;
    if (inFile < audioEnd_) {
        // Reading straight on needs no seek; a new play or a skip ahead does.
        if (filePos_ != inFile) {
            if (!decoder_->seek(inFile)) return fail("cannot seek in " + path_);
            filePos_ = inFile;
        }
        n = decoder_->read(piece_.data(), static_cast<size_t>(want));
        if (n < 0) return fail("damaged sound data in " + path_);
        filePos_ += n;
        // Remembered for later plays too, which turn silent at the same file frame.
        if (n == 0) audioEnd_ = inFile;  // the audio ends before the header said
    }
    if (n == 0) {
        // Past the end of the audio: the rest of this play is silent.
        n = static_cast<long>(want);
        std::fill(piece_.begin(), piece_.begin() + n * 2, int16_t{0});
    }
    const size_t slot = static_cast<size_t>(decoded_ % static_cast<int64_t>(RING_FRAMES));
    const size_t first = std::min(static_cast<size_t>(n), RING_FRAMES - slot);
    std::memcpy(ring_.data() + slot * 2, piece_.data(), first * 2 * sizeof(int16_t));
    std::memcpy(ring_.data(), piece_.data() + first * 2, (static_cast<size_t>(n) - first) * 2 * sizeof(int16_t));
    decoded_ += n;
    publish(decoded_);
    return true;
}

void AudioStream::publish(int64_t written) {
    // The empty lock after the store keeps a waiter from missing it: waitReady() tests under that
    // mutex, so the notify cannot fall between its test and its sleep.
    written_.store(written, std::memory_order_release);
    { std::lock_guard<std::mutex> lock(filledMutex_); }
    filled_.notify_all();
}

bool AudioStream::ready(int64_t from, size_t count) const {
    const int64_t lo = std::max(from, first_);
    // Clipped to what the stream will ever hold, so a range wholly before first_ or past end_ is
    // ready at once.
    const int64_t hi = std::min(from + static_cast<int64_t>(count), end_);
    return hi <= lo || written_.load(std::memory_order_acquire) >= hi;
}

bool AudioStream::waitReady(int64_t from, size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(filledMutex_);
    return filled_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [&] { return failed() || ready(from, count); });
}

}  // namespace rt

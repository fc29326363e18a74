#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {

// A decoded sound: interleaved stereo 16-bit samples at 44.1 kHz. Shared
// read-only between the game and the mixer; a playing voice keeps its clip
// alive, so forgetting a clip never frees audio that is still sounding.
class AudioClip {
public:
    static constexpr int RATE = 44100;
    static constexpr int CHANNELS = 2;

    struct LoadResult {
        std::shared_ptr<const AudioClip> clip;
        std::string error;  // one line naming the file, when clip is null
    };
    // Decodes an Ogg Vorbis file (mono is spread to both sides; other sample
    // rates are refused).
    static LoadResult load(const std::string& path);
    // A clip made from samples (tests, generated tones).
    static std::shared_ptr<const AudioClip> fromSamples(std::vector<int16_t> interleaved);

    size_t frames() const { return samples_.size() / CHANNELS; }
    const int16_t* data() const { return samples_.data(); }
    double durationMs() const { return static_cast<double>(frames()) * 1000.0 / RATE; }

    explicit AudioClip(std::vector<int16_t> samples) : samples_(std::move(samples)) {}

private:
    std::vector<int16_t> samples_;
};

// The playing length of an Ogg Vorbis file in milliseconds, read from its
// identification header (the sample rate) and the granule position of its
// last page, without decoding any audio.
struct OggLength {
    double ms = -1;
    std::string error;  // one line naming the file, when ms < 0
};
OggLength oggPlayingLength(const std::string& path);

}  // namespace rt

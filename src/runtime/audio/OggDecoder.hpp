#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <vorbis/vorbisfile.h>

namespace rt {

// Reads an Ogg Vorbis file as interleaved stereo 16-bit frames at 44.1 kHz
// (mono is spread to both sides; other rates are refused), from its start or
// from any frame, to the sample.
class OggDecoder {
public:
    OggDecoder() = default;
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Empty on success, else one line naming the file.
    std::string open(const std::string& path);
    bool isOpen() const { return open_; }
    // The frame count the stream declares (-1 when unknown).
    int64_t totalFrames();
    // The next read starts at `frame`; false when the file cannot seek there.
    bool seek(int64_t frame);
    // Decodes up to `maxFrames` frames into `out` (2 samples a frame): the
    // count read, 0 at the end, -1 on damaged data.
    long read(int16_t* out, size_t maxFrames);

private:
    OggVorbis_File vf_{};
    bool open_ = false;
    int channels_ = 2;
};

}  // namespace rt

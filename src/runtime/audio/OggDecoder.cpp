/*
 * Wraps vorbisfile so that callers get stereo frames whatever the channel count of the file.
 * open() must succeed before seek() or read() can work; until then they report failure. open_
 * records whether vf_ holds a file that ov_clear() has to close.
 */
#include "runtime/audio/OggDecoder.hpp"

#include <cstdio>

#include "runtime/audio/AudioClip.hpp"

namespace rt {

OggDecoder::~OggDecoder() {
    if (open_) ov_clear(&vf_);
}

std::string OggDecoder::open(const std::string& path) {
    if (open_) {
        ov_clear(&vf_);
        open_ = false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot open sound file " + path;
    // A failed open leaves the file with the caller, hence the fclose; after success ov_clear()
    // closes it.
    if (ov_open_callbacks(f, &vf_, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
        std::fclose(f);
        return "not an Ogg Vorbis file: " + path;
    }
    open_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info || info->rate != AudioClip::RATE || info->channels < 1 || info->channels > 2) {
        std::string why = info ? std::to_string(info->rate) + " Hz, " + std::to_string(info->channels) + " channels"
                               : "no stream information";
        ov_clear(&vf_);
        open_ = false;
        return "unsupported sound format (" + why + ") in " + path;
    }
    channels_ = info->channels;
    return "";
}

int64_t OggDecoder::totalFrames() {
    if (!open_) return -1;
    ogg_int64_t total = ov_pcm_total(&vf_, -1);
    return total >= 0 ? static_cast<int64_t>(total) : -1;
}

bool OggDecoder::seek(int64_t frame) { return open_ && ov_pcm_seek(&vf_, frame) == 0; }

long OggDecoder::read(int16_t* out, size_t maxFrames) {
    if (!open_) return -1;
    // Mono is read into the second half of the room and spread from there.
    const size_t room = maxFrames * static_cast<size_t>(channels_);
    char* into = reinterpret_cast<char*>(channels_ == 2 ? out : out + maxFrames);
    for (;;) {
        int section = 0;
        // Asks for little-endian, 2-byte, signed samples. The size is in bytes, and one call may
        // return fewer than asked.
        long n = ov_read(&vf_, into, static_cast<int>(room * 2), 0, 2, 1, &section);
        if (n == OV_HOLE) continue;  // a gap in the stream: keep going
        if (n < 0) return -1;
        long frames = n / 2 / channels_;
        if (channels_ == 1) {
            const int16_t* mono = out + maxFrames;
            // Going upwards never overwrites an unread sample: with room for 4 frames mono sits in
            // out[4] to out[7], and the last step reads out[7] before writing out[6] and out[7].
            for (long i = 0; i < frames; ++i) out[i * 2] = out[i * 2 + 1] = mono[i];
        }
        return frames;
    }
}

}  // namespace rt

/*
 * Reads a two-channel file through vorbisfile, chunk by chunk until the end of the stream. The
 * output is cleared first, and a decoding error leaves in it what was read before.
 */
#include "OggDecode.hpp"

#include <vorbis/vorbisfile.h>

namespace musicgen {

std::string decodeOggVorbis(const std::string& path, std::vector<float>& interleaved) {
    interleaved.clear();
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return "cannot read back " + path;
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->channels != 2) {
        ov_clear(&vf);
        return "not a stereo stream: " + path;
    }
    for (;;) {
        float** channels = nullptr;
        int section = 0;
        long n = ov_read_float(&vf, &channels, 4096, &section);
        // A hole is a gap in the data that decoding can continue past; other negative results end
        // the read.
        if (n == OV_HOLE) continue;
        if (n < 0) {
            ov_clear(&vf);
            return "cannot decode " + path;
        }
        if (n == 0) break;
        for (long i = 0; i < n; ++i) {
            interleaved.push_back(channels[0][i]);
            interleaved.push_back(channels[1][i]);
        }
    }
    ov_clear(&vf);
    return "";
}

}  // namespace musicgen

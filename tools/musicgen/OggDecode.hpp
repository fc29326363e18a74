#pragma once

#include <string>
#include <vector>

namespace musicgen {

// Decodes an Ogg Vorbis file into interleaved stereo float samples, as a
// player would hear it. Returns an error line, or empty on success.
std::string decodeOggVorbis(const std::string& path, std::vector<float>& interleaved);

}  // namespace musicgen

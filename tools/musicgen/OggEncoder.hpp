#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace musicgen {

// Encodes interleaved stereo float samples at 44.1 kHz as Ogg Vorbis. The
// stream's serial number is given so that the same input gives the same file.
// Returns an error line, or empty on success.
std::string encodeOggVorbis(const std::vector<float>& interleaved, const std::string& path, uint32_t serial,
                            float quality);

}  // namespace musicgen

#pragma once

// Gated programme loudness (K-weighted, 400 ms blocks, absolute gate at -70
// and relative gate 10 below), in LUFS, of interleaved stereo float samples.
// Used by the generator to match its sounds and by the tests to check them.

#include <cstddef>

namespace musicgen {

double integratedLoudness(const float* interleaved, size_t frames, int sampleRate);
double samplePeak(const float* interleaved, size_t frames);

}  // namespace musicgen

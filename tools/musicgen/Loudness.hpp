#pragma once

// Gated programme loudness (K-weighted, 400 ms blocks, absolute gate at -70
// and relative gate 10 below), in LUFS, of interleaved stereo float samples.
// Used by the generator to match its sounds and by the tests to check them.

#include <cstddef>
#include <vector>

namespace musicgen {

double integratedLoudness(const float* interleaved, size_t frames, int sampleRate);
double samplePeak(const float* interleaved, size_t frames);
// The peak between the samples as well (four times oversampled), which a
// sample peak under a ceiling can still pass once played back: per frame
// (both channels, from the frame to the next), and over the whole sound.
std::vector<double> truePeakEnvelope(const float* interleaved, size_t frames);
double truePeak(const float* interleaved, size_t frames);

}  // namespace musicgen

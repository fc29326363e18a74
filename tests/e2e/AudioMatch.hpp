#pragma once

// Where in the rendered output a sound is heard: the output around a sample
// matched against the sound's own samples.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "runtime/audio/AudioClip.hpp"

namespace zandrel::e2e {

// The offset (ms, positive when the sound is late) at which `heard` around
// sample `at` best matches `track` around sample `source`, searched within
// ±40 ms at every sample (a bright sound matched at every other sample can
// lock onto a neighbouring peak a whole period away).
inline double driftAt(const std::vector<float>& heard, size_t at, const rt::AudioClip& track, size_t source) {
    constexpr long WINDOW = 4096, SEARCH = static_cast<long>(0.040 * rt::AudioClip::RATE);
    const int16_t* t = track.data();
    const long n = std::clamp(static_cast<long>(track.frames()) - static_cast<long>(source), 0L, WINDOW);
    // Both sides in mono; the output is silent outside what was rendered.
    std::vector<double> b(static_cast<size_t>(n)), a(static_cast<size_t>(n + 2 * SEARCH)), energyBefore(a.size() + 1);
    for (long i = 0; i < n; ++i) b[i] = (t[(source + i) * 2] + t[(source + i) * 2 + 1]) / 32768.0;
    for (long j = 0; j < static_cast<long>(a.size()); ++j) {
        const long h = static_cast<long>(at) - SEARCH + j;
        if (h >= 0 && static_cast<size_t>(h) * 2 + 1 < heard.size()) a[j] = heard[h * 2] + heard[h * 2 + 1];
        energyBefore[j + 1] = energyBefore[j] + a[j] * a[j];
    }
    double best = -1, bestLag = 1e9;
    for (long lag = -SEARCH; lag <= SEARCH; ++lag) {
        const double* h = a.data() + (lag + SEARCH);
        double dot = 0;
        for (long i = 0; i < n; ++i) dot += h[i] * b[i];
        const double energy = energyBefore[lag + SEARCH + n] - energyBefore[lag + SEARCH];
        const double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        if (score > best) {
            best = score;
            bestLag = lag;
        }
    }
    return bestLag * 1000.0 / rt::AudioClip::RATE;
}

}  // namespace zandrel::e2e

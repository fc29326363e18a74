#pragma once

// Where in the rendered output a sound is heard: the output around a sample
// matched against the sound's own samples.
#include <cmath>
#include <cstddef>
#include <vector>

#include "runtime/audio/AudioClip.hpp"

namespace zandrel::e2e {

// The offset (ms, positive when the sound is late) at which `heard` around
// sample `at` best matches `track` around sample `source`, searched within ±40 ms
// in steps of `step` samples (a bright sound needs every sample).
inline double driftAt(const std::vector<float>& heard, size_t at, const rt::AudioClip& track, size_t source,
                      long step = 2) {
    constexpr long WINDOW = 4096, SEARCH = static_cast<long>(0.040 * rt::AudioClip::RATE);
    const int16_t* t = track.data();
    double best = -1, bestLag = 1e9;
    for (long lag = -SEARCH; lag <= SEARCH; lag += step) {
        double dot = 0, energy = 0;
        for (long i = 0; i < WINDOW; ++i) {
            long h = static_cast<long>(at) + lag + i, s = static_cast<long>(source) + i;
            if (h < 0 || static_cast<size_t>(h) * 2 + 1 >= heard.size() || static_cast<size_t>(s) >= track.frames()) continue;
            double a = heard[static_cast<size_t>(h) * 2] + heard[static_cast<size_t>(h) * 2 + 1];
            double b = (t[s * 2] + t[s * 2 + 1]) / 32768.0;
            dot += a * b;
            energy += a * a;
        }
        double score = energy > 0 ? dot / std::sqrt(energy) : 0;
        if (score > best) {
            best = score;
            bestLag = lag;
        }
    }
    return bestLag * 1000.0 / rt::AudioClip::RATE;
}

}  // namespace zandrel::e2e

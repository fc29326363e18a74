/*
 * Measures interleaved stereo sound as gated loudness and as peak level, at the samples and
 * between them. For loudness, both channels are filtered and squared into one power value per
 * frame, which is averaged over overlapping blocks and gated twice. The true peak is the maximum
 * of a per-frame envelope built by interpolation. Nothing is kept between calls.
 */
#include "Loudness.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Biquad.hpp"

namespace musicgen {

namespace {

// The two K-weighting stages for any sample rate.
Biquad shelf(int rate) { return Biquad::highShelf(1681.974450955533, 0.7071752369554196, 3.999843853973347, rate); }

Biquad highpass(int rate) { return Biquad::highpass(38.13547087602444, 0.5003270373238773, rate); }

}  // namespace

double integratedLoudness(const float* in, size_t frames, int rate) {
    std::vector<double> power(frames, 0.0);
    for (int ch = 0; ch < 2; ++ch) {
        Biquad s = shelf(rate), h = highpass(rate);
        for (size_t i = 0; i < frames; ++i) {
            double y = h.run(s.run(in[i * 2 + ch]));
            power[i] += y * y;
        }
    }
    // At 44100 Hz a block is 17640 frames and a hop 4410, so neighbouring blocks share three
    // quarters of their frames.
    size_t block = static_cast<size_t>(rate * 0.4), hop = block / 4;
    std::vector<double> blocks;
    // A sound shorter than one block counts as a single block averaged over its own length; with
    // no frames the list stays empty and the result is -70.
    if (frames < block) {
        double sum = 0;
        for (double p : power) sum += p;
        if (frames) blocks.push_back(sum / static_cast<double>(frames));
    } else {
        // Running sum over each 400 ms block, stepped by 100 ms.
        std::vector<double> prefix(frames + 1, 0.0);
        for (size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + power[i];
        for (size_t s = 0; s + block <= frames; s += hop) blocks.push_back((prefix[s + block] - prefix[s]) / block);
    }
    // The floor keeps the logarithm finite for pure silence, which lands near -200.7 and so fails
    // the -70 gate.
    auto lufs = [](double z) { return -0.691 + 10 * std::log10(std::max(z, 1e-20)); };
    double sum = 0;
    size_t n = 0;
    for (double z : blocks)
        if (lufs(z) > -70) {
            sum += z;
            ++n;
        }
    if (n == 0) return -70;
    // The mean is taken over power, not over LUFS values: if the blocks past the first gate
    // average -20, the second gate sits at -30.
    double relative = lufs(sum / n) - 10;
    sum = 0;
    n = 0;
    for (double z : blocks)
        if (lufs(z) > -70 && lufs(z) > relative) {
            sum += z;
            ++n;
        }
    return n ? lufs(sum / n) : -70;
}

double samplePeak(const float* in, size_t frames) {
    double peak = 0;
    for (size_t i = 0; i < frames * 2; ++i) peak = std::max(peak, static_cast<double>(std::fabs(in[i])));
    return peak;
}

std::vector<double> truePeakEnvelope(const float* in, size_t frames) {
    constexpr int OVER = 4, HALF = 8;  // phases between two samples; taps on each side
    constexpr double PI = 3.14159265358979323846;
    double taps[OVER][2 * HALF];
    // Phase 0 is the sample itself and its row is never filled or read. Starting at 1 also keeps t
    // off whole numbers, so the division by PI * t is never by zero.
    for (int p = 1; p < OVER; ++p) {
        for (int k = 0; k < 2 * HALF; ++k) {
            // Windowed sinc at the distance from tap k (sample n - HALF + 1 + k) to n + p / OVER.
            const double t = static_cast<double>(p) / OVER - (k - HALF + 1);
            const double sinc = std::sin(PI * t) / (PI * t);
            // The Hann window reaches zero at distance HALF; the farthest taps lie 7.75 samples
            // away, just inside it.
            taps[p][k] = sinc * 0.5 * (1 + std::cos(PI * t / HALF));
        }
    }
    std::vector<double> envelope(frames, 0.0);
    const long n = static_cast<long>(frames);
    for (int c = 0; c < 2; ++c) {
        for (long i = 0; i < n; ++i) {
            double peak = std::fabs(in[i * 2 + c]);
            // The last frame has no next sample to interpolate towards, so it keeps its plain
            // sample peak.
            for (int p = 1; p < OVER && i + 1 < n; ++p) {
                double y = 0;
                // Past either end the end sample holds: a sound that starts or
                // stops on a level is no step to ring at.
                for (int k = 0; k < 2 * HALF; ++k) {
                    const long j = std::clamp(i - HALF + 1 + k, 0L, n - 1);
                    y += taps[p][k] * in[j * 2 + c];
                }
                peak = std::max(peak, std::fabs(y));
            }
            envelope[static_cast<size_t>(i)] = std::max(envelope[static_cast<size_t>(i)], peak);
        }
    }
    return envelope;
}

double truePeak(const float* in, size_t frames) {
    const std::vector<double> envelope = truePeakEnvelope(in, frames);
    return envelope.empty() ? 0.0 : *std::max_element(envelope.begin(), envelope.end());
}

}  // namespace musicgen

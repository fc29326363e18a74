#include "Loudness.hpp"

#include <cmath>
#include <vector>

namespace musicgen {

namespace {

struct Filter {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two K-weighting stages for any sample rate.
Filter shelf(int rate) {
    const double pi = 3.14159265358979323846;
    double g = 3.999843853973347, q = 0.7071752369554196, fc = 1681.974450955533;
    double a = std::pow(10.0, g / 40.0), w = 2 * pi * fc / rate, c = std::cos(w), al = std::sin(w) / (2 * q);
    double sa = 2 * std::sqrt(a) * al;
    double a0 = (a + 1) - (a - 1) * c + sa;
    return {a * ((a + 1) + (a - 1) * c + sa) / a0, -2 * a * ((a - 1) + (a + 1) * c) / a0,
            a * ((a + 1) + (a - 1) * c - sa) / a0, 2 * ((a - 1) - (a + 1) * c) / a0, ((a + 1) - (a - 1) * c - sa) / a0};
}

Filter highpass(int rate) {
    const double pi = 3.14159265358979323846;
    double q = 0.5003270373238773, fc = 38.13547087602444;
    double w = 2 * pi * fc / rate, c = std::cos(w), al = std::sin(w) / (2 * q), a0 = 1 + al;
    return {(1 + c) / 2 / a0, -(1 + c) / a0, (1 + c) / 2 / a0, -2 * c / a0, (1 - al) / a0};
}

}  // namespace

double integratedLoudness(const float* in, size_t frames, int rate) {
    std::vector<double> power(frames, 0.0);
    for (int ch = 0; ch < 2; ++ch) {
        Filter s = shelf(rate), h = highpass(rate);
        for (size_t i = 0; i < frames; ++i) {
            double y = h.run(s.run(in[i * 2 + ch]));
            power[i] += y * y;
        }
    }
    size_t block = static_cast<size_t>(rate * 0.4), hop = block / 4;
    std::vector<double> blocks;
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
    auto lufs = [](double z) { return -0.691 + 10 * std::log10(std::max(z, 1e-20)); };
    double sum = 0;
    size_t n = 0;
    for (double z : blocks)
        if (lufs(z) > -70) {
            sum += z;
            ++n;
        }
    if (n == 0) return -70;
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

}  // namespace musicgen

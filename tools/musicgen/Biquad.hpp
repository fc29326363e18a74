/*
 * Filters a signal one sample at a time, with coefficients worked out once by a factory for the
 * wanted shape. Each instance carries the history of one signal, so every channel needs its own,
 * fed in order.
 */
#pragma once

#include <cmath>

namespace musicgen {

// A two-pole, two-zero filter with the usual audio-cookbook designs.
struct Biquad {
    // The coefficients are already divided by a0. The defaults pass the input through unchanged.
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad lowpass(double hz, double q, double rate) {
        Shape s(hz, q, rate);
        // The values fill b0, b1, b2, a1 and a2 in declaration order; the history stays at zero.
        return {(1 - s.c) / 2 / s.a0, (1 - s.c) / s.a0, (1 - s.c) / 2 / s.a0, -2 * s.c / s.a0, (1 - s.al) / s.a0};
    }
    static Biquad highpass(double hz, double q, double rate) {
        Shape s(hz, q, rate);
        return {(1 + s.c) / 2 / s.a0, -(1 + s.c) / s.a0, (1 + s.c) / 2 / s.a0, -2 * s.c / s.a0, (1 - s.al) / s.a0};
    }
    static Biquad bandpass(double hz, double q, double rate) {
        Shape s(hz, q, rate);
        return {s.al / s.a0, 0, -s.al / s.a0, -2 * s.c / s.a0, (1 - s.al) / s.a0};
    }
    // A high shelf raising the band above `hz` by `gainDb`.
    static Biquad highShelf(double hz, double q, double gainDb, double rate) {
        Shape s(hz, q, rate);
        // The gain far above the corner is a squared, which is why the exponent divides by 40 and
        // not 20.
        double a = std::pow(10.0, gainDb / 40.0), sa = 2 * std::sqrt(a) * s.al;
        double a0 = (a + 1) - (a - 1) * s.c + sa;
        return {a * ((a + 1) + (a - 1) * s.c + sa) / a0, -2 * a * ((a - 1) + (a + 1) * s.c) / a0,
                a * ((a + 1) + (a - 1) * s.c - sa) / a0, 2 * ((a - 1) - (a + 1) * s.c) / a0,
                ((a + 1) - (a - 1) * s.c - sa) / a0};
    }

    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value must move first, or it would be overwritten.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    struct Shape {
        double c, al, a0;
        Shape(double hz, double q, double rate) {
            double w = 2 * 3.14159265358979323846 * hz / rate;
            c = std::cos(w);
            al = std::sin(w) / (2 * q);
            a0 = 1 + al;
        }
    };
};

}  // namespace musicgen

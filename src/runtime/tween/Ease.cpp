/*
 * Maps linear progress to eased progress with polynomial curves; each starts at 0 and ends at 1.
 */
#include "runtime/tween/Ease.hpp"

namespace rt {

namespace {
constexpr double kBack = 1.70158;  // about 10 % overshoot

// Dips below 0 before rising: t = 0.5 gives about -0.088.
double backIn(double t) { return t * t * ((kBack + 1) * t - kBack); }
}  // namespace

double ease(Ease e, double t) {
    switch (e) {
        case Ease::Linear: return t;
        case Ease::QuadIn: return t * t;
        case Ease::QuadOut: return -t * (t - 2);
        case Ease::QuadInOut: return t < 0.5 ? 2 * t * t : -2 * t * t + 4 * t - 1;
        case Ease::CubicIn: return t * t * t;
        case Ease::CubicOut: { double u = t - 1; return u * u * u + 1; }
        case Ease::CubicInOut: {
            if (t < 0.5) return 4 * t * t * t;
            double u = 2 * t - 2;
            return 0.5 * u * u * u + 1;
        }
        case Ease::BackIn: return backIn(t);
        case Ease::BackOut: return 1 - backIn(1 - t);
        // Two half-size curves, the second mirrored, meeting at 0.5 when t = 0.5.
        case Ease::BackInOut: return t < 0.5 ? backIn(2 * t) / 2 : 1 - backIn(2 - 2 * t) / 2;
    }
    return t;
}

}  // namespace rt

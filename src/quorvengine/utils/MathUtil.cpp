/*
 * Approximates sine with a corrected parabola and gets cosine by shifting the angle a quarter
 * turn.
 */
#include "quorvengine/utils/MathUtil.hpp"

#include <cmath>

namespace zandrel {

namespace {

constexpr double PI = 3.14159265;
constexpr double TWO_PI = 6.28318531;
constexpr double HALF_PI = 1.57079632;

double wrapOnce(double x) {
    if (x < -PI) return x + TWO_PI;
    if (x > PI) return x - TWO_PI;
    return x;
}

// Valid for x in [-π, π].
double parabolicSine(double x) {
    double y = 1.27323954 * x - 0.405284735 * x * std::abs(x);
    // The correction is zero where y is 0 or ±1, so zeros and peaks stay put.
    return 0.225 * (y * std::abs(y) - y) + y;
}

}  // namespace

double MathUtil::sin(double radians) { return parabolicSine(wrapOnce(radians)); }

double MathUtil::cos(double radians) {
    double x = wrapOnce(radians) + HALF_PI;
    // The shift can leave the valid range: π becomes 3π/2, then -π/2.
    if (x > PI) x -= TWO_PI;
    return parabolicSine(x);
}

}  // namespace zandrel

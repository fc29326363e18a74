#pragma once

namespace zandrel {

// Fast sine and cosine for angles from -3π to 3π: a parabola through the
// sine's zeros and peaks, refined to an error of about 0.0011.
class MathUtil {
public:
    MathUtil() = delete;

    static double sin(double radians);
    static double cos(double radians);
};

}  // namespace zandrel

#pragma once

#include "runtime/geom/Point.hpp"
#include "runtime/geom/Rect.hpp"

namespace rt {

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;
    // This transform applied after `inner`: (this * inner)(p) = this(inner(p)).
    Matrix operator*(const Matrix& inner) const;
    Matrix inverted() const;
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }

    friend bool operator==(const Matrix&, const Matrix&) = default;
};

}  // namespace rt

/*
 * Combines two rectangles by their edges, then turns the edges back into a size.
 */
#include "runtime/geom/Rect.hpp"

#include <algorithm>

namespace rt {

Rect Rect::united(const Rect& other) const {
    // An empty rectangle at 0,0 would otherwise stretch the union to the origin.
    if (other.isEmpty()) return *this;
    if (isEmpty()) return other;
    double l = std::min(x, other.x);
    double t = std::min(y, other.y);
    double r = std::max(right(), other.right());
    double b = std::max(bottom(), other.bottom());
    return {l, t, r - l, b - t};
}

Rect Rect::intersected(const Rect& other) const {
    double l = std::max(x, other.x);
    double t = std::max(y, other.y);
    double r = std::min(right(), other.right());
    double b = std::min(bottom(), other.bottom());
    // Rectangles that only touch, 0 to 10 and 10 to 20, count as apart.
    if (r <= l || b <= t) return {l, t, 0, 0};
    return {l, t, r - l, b - t};
}

}  // namespace rt

#pragma once

#include "runtime/geom/Point.hpp"

namespace rt {

// An axis-aligned rectangle; width or height not above 0 means empty.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    bool contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }

    // The smallest rectangle holding both; an empty side is ignored.
    Rect united(const Rect& other) const;
    // The overlap of both, empty when they do not overlap.
    Rect intersected(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace rt

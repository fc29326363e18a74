#pragma once

#include <cstdint>
#include <memory>

#include "runtime/display/Shape.hpp"

// A shape that is one filled rectangle, the building block of the display tests.
inline std::shared_ptr<rt::Shape> filledRect(double x, double y, double w, double h, uint32_t rgb = 0xFF0000,
                                             double alpha = 1) {
    auto s = std::make_shared<rt::Shape>();
    s->beginFill(rgb, alpha);
    s->drawRect(x, y, w, h);
    return s;
}

#pragma once

#include <cstdint>

#include "runtime/display/BitmapData.hpp"
#include "runtime/geom/Rect.hpp"

namespace rt {

class DisplayObject;
class RenderContext;

// Draws an object's vector content (its paintContent) on the screen from a
// raster made at the scale the object is shown at. The raster is made again
// when that scale changes by more than 1 % or the content's version changes.
class RasterCache {
public:
    // bounds: what the content paints, in the object's own coordinates.
    void draw(RenderContext& ctx, const DisplayObject& object, const Rect& bounds, uint64_t version);
    void clear() { bitmap_.reset(); }

private:
    BitmapDataPtr bitmap_;
    double sx_ = 0, sy_ = 0;
    double ox_ = 0, oy_ = 0;
    uint64_t version_ = 0;
};

}  // namespace rt

#pragma once

#include "runtime/display/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace rt {

// Draws display trees into bitmaps with smoothing at the best quality.
class Raster {
public:
    // Paints `source` and its visible descendants into `target` through
    // `transform` (from the source's own coordinates to the bitmap's pixels;
    // the source's own placement is ignored). Existing pixels are painted over.
    static void draw(const DisplayObject& source, const Matrix& transform, BitmapData& target);
};

}  // namespace rt

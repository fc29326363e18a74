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
    // Without ownMask the source's own mask is left out (a picture kept for
    // drawing, which the renderer clips by the mask where it stands then).
    static void draw(const DisplayObject& source, const Matrix& transform, BitmapData& target, bool ownMask = true);
};

}  // namespace rt

#pragma once

#include <memory>

#include "runtime/display/BitmapData.hpp"

namespace zandrel {

// A rasterised picture and where the art's registration point lies in it, in
// pixels from the bitmap's top-left corner (it may lie outside the bitmap).
// Shown at (-xOrigin, -yOrigin) inside a container, the picture has its
// registration point on the container's origin.
struct BitmapSequenceItem {
    std::shared_ptr<rt::BitmapData> bitmapData;
    int xOrigin = 0;
    int yOrigin = 0;
};

using BitmapSequenceItemPtr = std::shared_ptr<BitmapSequenceItem>;

}  // namespace zandrel

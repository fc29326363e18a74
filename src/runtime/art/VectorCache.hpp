#pragma once

#include <cstddef>
#include <unordered_map>

#include "runtime/display/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace rt {

class RenderContext;

// Draws an object's own vector content on the screen through rasters made at the
// scale it is shown at, one per key (a frame), kept while that scale holds.
// Unlike RasterCache it paints only the content, not the children (a clip's
// named children draw themselves), and keeps the frames of an animation.
class VectorCache {
public:
    // `bounds`: the content's bounds in the owner's coordinates.
    void draw(RenderContext& ctx, const DisplayObject& owner, const Rect& bounds, int key) const;
    void clear() const;

private:
    struct Entry {
        BitmapDataPtr bitmap;
        double ox = 0, oy = 0;  // the bitmap's top-left corner in the owner's coordinates
    };
    mutable std::unordered_map<int, Entry> entries_;
    mutable double sx_ = 0, sy_ = 0;
    mutable size_t bytes_ = 0;
};

}  // namespace rt

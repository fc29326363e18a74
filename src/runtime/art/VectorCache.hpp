#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "runtime/display/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace rt {

class RenderContext;

// Draws an object's own vector content on the screen through rasters made at the
// scale it is shown at, one per key (a frame), kept while that scale holds
// (within 1 %, or a few per cent while the scale moves).
// Unlike RasterCache it paints only the content, not the children (a clip's
// named children draw themselves), and keeps the frames of an animation.
// Owners that paint the same art (a document's serial and a part of it) share
// their rasters through a store kept for all of them, within a budget.
class VectorCache {
public:
    // `document`, `part`: what the owner paints for each key; document 0 for
    // content of its own, which is never shared.
    explicit VectorCache(uint64_t document = 0, int part = 0) : document_(document), part_(part) {}

    // `bounds`: the content's bounds in the owner's coordinates.
    void draw(RenderContext& ctx, const DisplayObject& owner, const Rect& bounds, int key) const;
    // Makes the raster of `key` for the owner placed by `toStage`, as a draw would.
    void prepare(const DisplayObject& owner, const Rect& bounds, int key, const Matrix& toStage) const;
    void clear() const;

    // Empties the store shared by every owner.
    static void clearShared();
    static size_t sharedBytes();

    struct Raster {
        BitmapDataPtr bitmap;
        double ox = 0, oy = 0;  // the bitmap's top-left corner in the owner's coordinates
        double sx = 1, sy = 1;  // the scale it was made at
    };

private:
    std::shared_ptr<const Raster> make(const DisplayObject& owner, const Rect& bounds) const;
    // Drops every raster but the one of `key`.
    void keepOnly(int key) const;
    // The raster of `key`, made when there is none at the scale within `tolerance`.
    const Raster* rasterAt(const DisplayObject& owner, const Rect& bounds, int key, double sx, double sy,
                           double tolerance) const;

    uint64_t document_;
    int part_;
    mutable std::unordered_map<int, std::shared_ptr<const Raster>> entries_;
    mutable double sx_ = 0, sy_ = 0;            // the scale the kept rasters were made at
    mutable double shownSx_ = 0, shownSy_ = 0;  // the scale of the last draw
    mutable int lastKey_ = 0;
    mutable size_t bytes_ = 0;
};

}  // namespace rt

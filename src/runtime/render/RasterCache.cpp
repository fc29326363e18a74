/*
 * Keeps one raster of an object and draws it shrunk or stretched back into the object's
 * coordinates, so that frames at a steady scale and version skip the painting.
 */
#include "runtime/render/RasterCache.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/display/DisplayObject.hpp"
#include "runtime/render/Raster.hpp"
#include "runtime/render/RenderContext.hpp"

namespace rt {

void RasterCache::draw(RenderContext& ctx, const DisplayObject& object, const Rect& bounds, uint64_t version) {
    if (bounds.isEmpty()) return;
    // Axis lengths ignore rotation: a quarter turn at scale 2 has a = 0 and b = 2, and still gives
    // 2.
    double sx = std::hypot(ctx.matrix.a, ctx.matrix.b), sy = std::hypot(ctx.matrix.c, ctx.matrix.d);
    if (ctx.projection) {
        sx *= ctx.projection->planeToParent.a;
        sy *= ctx.projection->planeToParent.d;
    }
    sx = std::max(std::abs(sx), 1e-3);
    sy = std::max(std::abs(sy), 1e-3);
    bool stale = !bitmap_ || version_ != version || std::abs(sx_ - sx) > sx * 0.01 || std::abs(sy_ - sy) > sy * 0.01;
    if (stale) {
        // The two extra pixels are a margin of one on either side, which the origin below allows
        // for: a width of 10 at scale 2 takes 22 pixels and starts half a unit before bounds.x.
        int w = std::max(1, static_cast<int>(std::ceil(bounds.width * sx)) + 2);
        int h = std::max(1, static_cast<int>(std::ceil(bounds.height * sy)) + 2);
        if (w > BitmapData::MAX_SIDE || h > BitmapData::MAX_SIDE) return;
        bitmap_ = std::make_shared<BitmapData>(w, h);
        ox_ = bounds.x - 1 / sx;
        oy_ = bounds.y - 1 / sy;
        // The renderer clips by the mask where it stands at each frame.
        Raster::draw(object, Matrix::scaling(sx, sy) * Matrix::translation(-ox_, -oy_), *bitmap_, false);
        sx_ = sx;
        sy_ = sy;
        version_ = version;
    }
    // Undoes the scale the raster was made at, not the current one, which may differ by up to 1 %.
    ctx.drawBitmap(*bitmap_, Matrix::translation(ox_, oy_) * Matrix::scaling(1 / sx_, 1 / sy_), true);
}

}  // namespace rt

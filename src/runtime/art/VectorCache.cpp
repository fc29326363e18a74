/*
 * Paints an object's content into a bitmap at its on-screen scale and reuses that bitmap for later
 * draws with the same key. A change of scale drops all the bitmaps, but a hit compares neither
 * bounds nor content, so clear() must follow a change of content. The const methods change this
 * mutable state.
 */
#include "runtime/art/VectorCache.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/render/Canvas.hpp"
#include "runtime/render/RenderContext.hpp"

namespace rt {

namespace {
// Rasters kept per object; an animation beyond this is redrawn frame by frame.
constexpr size_t kBudgetBytes = 16u << 20;
constexpr int kMaxSide = BitmapData::MAX_SIDE;
}  // namespace

void VectorCache::clear() const {
    entries_.clear();
    bytes_ = 0;
}

void VectorCache::draw(RenderContext& ctx, const DisplayObject& owner, const Rect& bounds, int key) const {
    if (bounds.isEmpty()) return;
    double sx = std::hypot(ctx.matrix.a, ctx.matrix.b), sy = std::hypot(ctx.matrix.c, ctx.matrix.d);
    if (ctx.projection) {
        sx *= std::abs(ctx.projection->planeToParent.a);
        sy *= std::abs(ctx.projection->planeToParent.d);
    }
    // Both scales are divisors below, so an object squashed flat must not bring them to zero.
    sx = std::max(sx, 1e-3);
    sy = std::max(sy, 1e-3);
    if (std::abs(sx_ - sx) > sx * 0.01 || std::abs(sy_ - sy) > sy * 0.01) {
        clear();
        sx_ = sx;
        sy_ = sy;
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // One pixel of margin so that smoothing at the edges has room.
        int w = static_cast<int>(std::ceil(bounds.width * sx_)) + 2;
        int h = static_cast<int>(std::ceil(bounds.height * sy_)) + 2;
        if (w > kMaxSide || h > kMaxSide) return;
        size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        // Room is made by dropping every raster, not the oldest: four of 1024 by 1024 fill the
        // budget, a fifth starts afresh.
        if (bytes_ + bytes > kBudgetBytes) clear();
        Entry e;
        e.bitmap = std::make_shared<BitmapData>(w, h);
        // One pixel is 1 / sx_ owner units: at scale 2, bounds.x = 10 gives 9.5.
        e.ox = bounds.x - 1 / sx_;
        e.oy = bounds.y - 1 / sy_;
        {
            Canvas canvas(*e.bitmap);
            canvas.setMatrix(Matrix::scaling(sx_, sy_) * Matrix::translation(-e.ox, -e.oy));
            owner.paintContent(canvas);
        }
        bytes_ += bytes;
        it = entries_.emplace(key, std::move(e)).first;
    }
    const Entry& e = it->second;
    ctx.drawBitmap(*e.bitmap, Matrix::translation(e.ox, e.oy) * Matrix::scaling(1 / sx_, 1 / sy_), true);
}

}  // namespace rt

#include "runtime/art/VectorCache.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>

#include "runtime/render/Canvas.hpp"
#include "runtime/render/RenderContext.hpp"

namespace rt {

namespace {
// Rasters kept per object; an animation beyond this is redrawn frame by frame,
// though the frame drawn last always stays (two frames that alternate, such as
// flashing lights wider than the screen, are never redrawn).
constexpr size_t kBudgetBytes = 16u << 20;
// While the shown scale moves (a tween), a raster within this share of it is
// drawn scaled rather than made again at every step; at rest the raster is
// made at the shown scale.
constexpr double kMovingTolerance = 0.12;
// Rasters kept for all owners together, the least recently used going first.
constexpr size_t kSharedBudgetBytes = 64u << 20;
constexpr int kMaxSide = BitmapData::MAX_SIDE;

// Scales within the same step of 1 % share a raster, as one owner keeps its
// own while its scale moves by less than that.
long scaleStep(double s) { return std::lround(std::log(s) / std::log(1.01)); }

bool within(double made, double shown, double share) { return std::abs(made - shown) <= shown * share; }

size_t bytesOf(const VectorCache::Raster& r) {
    return static_cast<size_t>(r.bitmap->width()) * static_cast<size_t>(r.bitmap->height()) * 4;
}

struct StoreKey {
    uint64_t document;
    int part, key;
    long sx, sy;
    friend bool operator==(const StoreKey&, const StoreKey&) = default;
};

struct StoreKeyHash {
    size_t operator()(const StoreKey& k) const {
        size_t h = std::hash<uint64_t>{}(k.document);
        for (long v : {long(k.part), long(k.key), k.sx, k.sy}) h = h * 1000003u ^ std::hash<long>{}(v);
        return h;
    }
};

struct SharedStore {
    struct Slot {
        std::shared_ptr<const VectorCache::Raster> raster;
        std::list<StoreKey>::iterator use;
    };
    std::unordered_map<StoreKey, Slot, StoreKeyHash> slots;
    std::list<StoreKey> uses;  // most recent first
    size_t bytes = 0;

    std::shared_ptr<const VectorCache::Raster> find(const StoreKey& k) {
        auto it = slots.find(k);
        if (it == slots.end()) return nullptr;
        uses.splice(uses.begin(), uses, it->second.use);
        return it->second.raster;
    }
    void put(const StoreKey& k, std::shared_ptr<const VectorCache::Raster> raster) {
        const size_t size = bytesOf(*raster);
        if (size > kSharedBudgetBytes) return;
        uses.push_front(k);
        slots[k] = {std::move(raster), uses.begin()};
        bytes += size;
        while (bytes > kSharedBudgetBytes) {
            auto old = slots.find(uses.back());
            bytes -= bytesOf(*old->second.raster);
            slots.erase(old);
            uses.pop_back();
        }
    }
    void clear() {
        slots.clear();
        uses.clear();
        bytes = 0;
    }
};

SharedStore& store() {
    static SharedStore s;
    return s;
}

}  // namespace

void VectorCache::clear() const {
    entries_.clear();
    bytes_ = 0;
}

void VectorCache::keepOnly(int key) const {
    auto kept = entries_.find(key);
    if (kept == entries_.end()) return clear();
    auto raster = std::move(kept->second);
    entries_.clear();
    bytes_ = bytesOf(*raster);
    entries_.emplace(key, std::move(raster));
}

void VectorCache::clearShared() { store().clear(); }

size_t VectorCache::sharedBytes() { return store().bytes; }

std::shared_ptr<const VectorCache::Raster> VectorCache::make(const DisplayObject& owner, const Rect& bounds) const {
    // One pixel of margin so that smoothing at the edges has room.
    int w = static_cast<int>(std::ceil(bounds.width * sx_)) + 2;
    int h = static_cast<int>(std::ceil(bounds.height * sy_)) + 2;
    if (w > kMaxSide || h > kMaxSide) return nullptr;
    auto r = std::make_shared<Raster>();
    r->bitmap = std::make_shared<BitmapData>(w, h);
    r->ox = bounds.x - 1 / sx_;
    r->oy = bounds.y - 1 / sy_;
    r->sx = sx_;
    r->sy = sy_;
    Canvas canvas(*r->bitmap);
    canvas.setMatrix(Matrix::scaling(sx_, sy_) * Matrix::translation(-r->ox, -r->oy));
    owner.paintContent(canvas);
    return r;
}

const VectorCache::Raster* VectorCache::rasterAt(const DisplayObject& owner, const Rect& bounds, int key, double sx,
                                                 double sy, double tolerance) const {
    if (!within(sx_, sx, tolerance) || !within(sy_, sy, tolerance)) {
        clear();
        sx_ = sx;
        sy_ = sy;
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        const StoreKey shared{document_, part_, key, scaleStep(sx_), scaleStep(sy_)};
        std::shared_ptr<const Raster> r = document_ ? store().find(shared) : nullptr;
        if (!r) {
            r = make(owner, bounds);
            if (!r) return nullptr;
            if (document_) store().put(shared, r);
        }
        size_t bytes = bytesOf(*r);
        if (bytes_ + bytes > kBudgetBytes) keepOnly(lastKey_);
        bytes_ += bytes;
        it = entries_.emplace(key, std::move(r)).first;
    }
    lastKey_ = key;
    return it->second.get();
}

void VectorCache::prepare(const DisplayObject& owner, const Rect& bounds, int key, const Matrix& toStage) const {
    if (bounds.isEmpty()) return;
    const double sx = std::max(std::hypot(toStage.a, toStage.b), 1e-3);
    const double sy = std::max(std::hypot(toStage.c, toStage.d), 1e-3);
    // What the compositor works out about a picture the first time it draws it.
    if (const Raster* r = rasterAt(owner, bounds, key, sx, sy, 0.01)) {
        r->bitmap->isOpaque();
        r->bitmap->inkedColumns();
    }
}

void VectorCache::draw(RenderContext& ctx, const DisplayObject& owner, const Rect& bounds, int key) const {
    if (bounds.isEmpty()) return;
    double sx = std::hypot(ctx.matrix.a, ctx.matrix.b), sy = std::hypot(ctx.matrix.c, ctx.matrix.d);
    if (ctx.projection) {
        sx *= std::abs(ctx.projection->planeToParent.a);
        sy *= std::abs(ctx.projection->planeToParent.d);
    }
    sx = std::max(sx, 1e-3);
    sy = std::max(sy, 1e-3);
    const bool moving = sx != shownSx_ || sy != shownSy_;
    shownSx_ = sx;
    shownSy_ = sy;
    const Raster* e = rasterAt(owner, bounds, key, sx, sy, moving ? kMovingTolerance : 0.01);
    if (!e) return;
    ctx.drawBitmap(*e->bitmap, Matrix::translation(e->ox, e->oy) * Matrix::scaling(1 / e->sx, 1 / e->sy), true);
}

}  // namespace rt

/*
 * Walks the stage's tree once a frame, handing placement, opacity and clip down from parent to
 * child, and turns the triangles it is given into pixels. When a compositor exists, it and SDL's
 * software renderer write to the same surface, so their order has to be kept by hand: queued SDL
 * commands are flushed before the compositor writes, and a clear the compositor still owes is
 * applied before SDL draws. Presenting and reading back settle both first.
 */
#include "runtime/render/Renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/render/RenderContext.hpp"
#include "runtime/render/TriangleSplitter.hpp"

namespace rt {

// The renderer constructed last, which is how the static forgetTexture finds a texture table. It
// is not owned.
Renderer* Renderer::current_ = nullptr;

namespace {

std::runtime_error sdlError(const std::string& what) { return std::runtime_error(what + ": " + SDL_GetError()); }

// Rounds outwards so that partly covered pixels stay inside: 10.2 to 20.1 becomes 10 to 21, a
// width of 11.
IntRect toIntRect(const Rect& r) {
    int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    int x1 = static_cast<int>(std::ceil(r.right())), y1 = static_cast<int>(std::ceil(r.bottom()));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Rectangles that do not meet give a size of zero, never a negative one, which drawNode relies on
// for its empty test.
IntRect intersect(const IntRect& a, const IntRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Straight alpha for SDL's blending; fully transparent pixels take the colour
// of an opaque neighbour so that filtering does not pull in black at the edges.
void unpremultiplyWithBleed(const BitmapData& data, std::vector<uint32_t>& out) {
    const int w = data.width(), h = data.height();
    const uint32_t* in = data.pixels();
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int i = 0, n = w * h; i < n; ++i) {
        uint32_t p = in[i];
        uint32_t a = p >> 24;
        // Alpha 0 must not reach the division below, and at 255 the straight and premultiplied
        // colours are the same.
        if (a == 0 || a == 255) {
            out[i] = p;
            continue;
        }
        // Divides with rounding and caps at 255: a colour byte of 64 at alpha 128 gives (16320 +
        // 64) / 128 = 128.
        auto div = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        out[i] = (a << 24) | (div((p >> 16) & 255) << 16) | (div((p >> 8) & 255) << 8) | div(p & 255);
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            if (out[i] >> 24) continue;
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int k = 0; k < 4; ++k) {
                if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h) continue;
                uint32_t q = out[static_cast<size_t>(ny[k]) * static_cast<size_t>(w) + static_cast<size_t>(nx[k])];
                if (q >> 24) {
                    // Alpha stays 0, so a filled pixel is never taken as a neighbour itself. That
                    // lets the pass work in place and keeps the colour from spreading further than
                    // one pixel.
                    out[i] = q & 0x00FFFFFF;
                    break;
                }
            }
        }
}

// Our vertices are laid out as SDL's, so they are handed over as they are.
static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex) && offsetof(SDL_Vertex, color) == offsetof(RenderVertex, r) &&
              offsetof(SDL_Vertex, tex_coord) == offsetof(RenderVertex, u));

const SDL_Vertex* asSdl(const std::vector<RenderVertex>& v) { return reinterpret_cast<const SDL_Vertex*>(v.data()); }

}  // namespace

// What a node inherits. drawNode works on a copy, so siblings do not affect one another. clip is
// dereferenced without a check: drawStage sets it on the root, and later steps only replace it
// with another rectangle.
struct Renderer::Frame {
    Matrix m;
    double alpha = 1;
    std::optional<IntRect> clip;
    std::optional<Projection> projection;
};

Renderer::Renderer(SDL_Window* window, int width, int height, bool compositeUnaccelerated)
    : width_(width), height_(height) {
    if (window) {
        // Only drivers that are accelerated answer this request.
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        SDL_RendererInfo info{};
        if (renderer_ && (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED))) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
        // SDL's software renderer is used directly only on request; otherwise an unaccelerated
        // window goes to openSurface, which also creates the compositor.
        if (!renderer_ && !compositeUnaccelerated) renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) openSurface(window);
        if (!renderer_) throw sdlError("cannot create a renderer for the window");
    } else {
        openSurface(nullptr);
    }
    // Triangles without a texture blend by this mode, so the vertex alpha in drawColoured depends
    // on it.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    current_ = this;
}

// Sets surface_, renderer_ and compositor_ together or throws. When the window's pixels can be
// used directly, surface_ and windowSurface_ are the same pointer, and present and the destructor
// compare the two to decide about copying and freeing.
void Renderer::openSurface(SDL_Window* window) {
    if (window) {
        // The window's own pixels, as SDL's software renderer would draw them,
        // without a frame of its own copied there: where they are 32-bit RGB of
        // the frame's size the frame is drawn into them, otherwise it is
        // converted at each present.
        window_ = window;
        windowSurface_ = SDL_GetWindowSurface(window);
        if (!windowSurface_) throw sdlError("cannot reach the window's pixels");
        const Uint32 format = windowSurface_->format->format;
        if ((format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) && windowSurface_->w == width_ &&
            windowSurface_->h == height_)
            surface_ = windowSurface_;
    }
    if (!surface_) surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) throw sdlError("cannot create the drawing surface");
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) throw sdlError("cannot create the software renderer");
    // SDL gives the pitch in bytes, while the compositor steps through 32-bit pixels.
    compositor_.emplace(static_cast<uint32_t*>(surface_->pixels), width_, height_, surface_->pitch / 4);
}

Renderer::~Renderer() {
    if (current_ == this) current_ = nullptr;
    // Textures go before the renderer, because SDL destroys a renderer's remaining textures with
    // it and these pointers would then dangle.
    for (auto& [id, t] : textures_) SDL_DestroyTexture(t.texture);
    SDL_DestroyRenderer(renderer_);
    // The window's surface belongs to the window.
    if (surface_ && surface_ != windowSurface_) SDL_FreeSurface(surface_);
}

const char* Renderer::name() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "unknown";
}

int Renderer::maxBitmapSide() const {
    SDL_RendererInfo info;
    int side = BitmapData::MAX_SIDE;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        // 0 means no limit (the software renderer).
        if (info.max_texture_width > 0) side = std::min(side, info.max_texture_width);
        if (info.max_texture_height > 0) side = std::min(side, info.max_texture_height);
    }
    return side;
}

// Looks only in the current renderer's table. With no renderer, or an id that was never drawn,
// there is nothing to do.
void Renderer::forgetTexture(uint64_t bitmapId) {
    if (!current_) return;
    auto it = current_->textures_.find(bitmapId);
    if (it == current_->textures_.end()) return;
    SDL_DestroyTexture(it->second.texture);
    current_->textures_.erase(it);
}

// Returns the cached texture while the version matches; otherwise it refills the same SDL texture,
// which counts on a bitmap's size staying the same for its id. Null means that SDL could not
// create one; nothing is stored then, so the next draw tries again. The pointer stays good until
// the entry is erased, since the map does not move its elements.
Renderer::Texture* Renderer::textureFor(const BitmapData& data) {
    auto it = textures_.find(data.id());
    if (it != textures_.end() && it->second.version == data.version()) return &it->second;
    SDL_Texture* tex = it != textures_.end() ? it->second.texture : nullptr;
    if (!tex) {
        tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, data.width(),
                                data.height());
        if (!tex) return nullptr;
    }
    // upload_ is a member so that its memory is reused from one upload to the next.
    unpremultiplyWithBleed(data, upload_);
    SDL_UpdateTexture(tex, nullptr, upload_.data(), data.strideBytes());
    bool opaque = std::all_of(upload_.begin(), upload_.end(), [](uint32_t p) { return (p >> 24) == 255; });
    Texture& entry = textures_[data.id()];
    entry = {tex, data.version(), opaque};
    return &entry;
}

// SDL queues its drawing. Without this flush, commands issued earlier would land on top of pixels
// the compositor writes later.
void Renderer::flushSdl() {
    if (!sdlPending_) return;
    SDL_RenderFlush(renderer_);
    sdlPending_ = false;
}

void Renderer::drawTextured(const BitmapData& data, const std::vector<RenderVertex>& vertices, bool smoothing) {
    if (compositor_) {
        flushSdl();
        // The compositor declines vertices that differ in colour or do not form whole triangles;
        // SDL then draws them. The clear it may still owe has to come first, or it would later
        // wipe out what SDL drew.
        if (compositor_->drawPicture(data, vertices.data(), static_cast<int>(vertices.size()))) return;
        compositor_->applyPendingClear();
    }
    sdlPending_ = true;
    Texture* entry = textureFor(data);
    if (!entry) return;
    SDL_Texture* tex = entry->texture;
    SDL_SetTextureScaleMode(tex, smoothing ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // Blending an opaque picture drawn at full opacity changes nothing but costs much.
    bool solid = entry->opaque && std::all_of(vertices.begin(), vertices.end(), [](const RenderVertex& rv) { return rv.a == 255; });
    SDL_SetTextureBlendMode(tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const auto& pieces = TriangleSplitter::safe(vertices, std::max(data.width(), data.height()));
    SDL_RenderGeometry(renderer_, tex, asSdl(pieces), static_cast<int>(pieces.size()), nullptr, 0);
}

// Follows the same order as drawTextured: flush, try the compositor, and settle its clear before
// falling back to SDL.
void Renderer::drawColoured(const std::vector<RenderVertex>& vertices) {
    if (compositor_) {
        flushSdl();
        if (compositor_->fill(vertices.data(), static_cast<int>(vertices.size()))) return;
        compositor_->applyPendingClear();
    }
    sdlPending_ = true;
    SDL_RenderGeometry(renderer_, nullptr, asSdl(vertices), static_cast<int>(vertices.size()), nullptr, 0);
}

void Renderer::setClip(const std::optional<IntRect>& clip) {
    // Makes repeated calls cheap, as drawNode sets the clip on the way in and again on the way
    // out. It holds only while clip_ agrees with what SDL and the compositor were last told.
    if (clip == clip_) return;
    clip_ = clip;
    if (compositor_) compositor_->setClip(clip);
    if (clip) {
        SDL_Rect r{clip->x, clip->y, clip->width, clip->height};
        SDL_RenderSetClipRect(renderer_, &r);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

void Renderer::drawStage(const Stage& stage) {
    // Set directly, because setClip would skip the SDL call if clip_ were already empty.
    clip_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (compositor_) {
        compositor_->clear(stage.color);
    } else {
        SDL_SetRenderDrawColor(renderer_, (stage.color >> 16) & 255, (stage.color >> 8) & 255, stage.color & 255, 255);
        SDL_RenderClear(renderer_);
    }
    Frame root;
    root.clip = IntRect{0, 0, width_, height_};
    for (const auto& child : stage.children()) drawNode(*child, root, stage);
    setClip(std::nullopt);
}

// Draws one node and its subtree: reject what cannot show, work out placement and clip, draw the
// content, then the children above it, and finally hand the parent's clip back. Masks are skipped
// here, as they only shape the object that uses them.
void Renderer::drawNode(const DisplayObject& o, const Frame& parent, const Stage& stage) {
    if (!o.visible || o.isMasking() || o.alpha <= 0) return;
    Frame f = parent;
    f.alpha *= o.alpha;
    // Below this the opacity is under half a step of 255 and would round to 0. Opacities multiply,
    // so 0.04 inside 0.04 gives 0.0016 and the whole subtree is skipped.
    if (f.alpha < 1.0 / 512) return;

    // Maps a rectangle of the object's coordinates to its box on the stage.
    auto stageBox = [&](const Frame& fr, const Rect& r) {
        if (!fr.projection) return fr.m.apply(r);
        // A projected rectangle is in general no longer upright, so all four corners are needed to
        // find its box.
        Point c[4] = {fr.projection->project(fr.m.apply(Point{r.x, r.y})),
                      fr.projection->project(fr.m.apply(Point{r.right(), r.y})),
                      fr.projection->project(fr.m.apply(Point{r.x, r.bottom()})),
                      fr.projection->project(fr.m.apply(Point{r.right(), r.bottom()}))};
        double l = c[0].x, t = c[0].y, rr = l, b = t;
        for (const Point& p : c) {
            l = std::min(l, p.x), t = std::min(t, p.y), rr = std::max(rr, p.x), b = std::max(b, p.y);
        }
        return Rect{l, t, rr - l, b - t};
    };

    // Only the outermost turned object starts a projection; a rotationY further down is placed by
    // its local matrix alone.
    if (o.rotationY != 0 && !parent.projection) {
        Projection p;
        p.planeToParent = o.localMatrix();
        p.parentToStage = parent.m;
        double a = o.rotationY * std::numbers::pi / 180.0;
        p.cosA = std::cos(a);
        p.sinA = std::sin(a);
        p.focalLength = stage.focalLength();
        p.centre = stage.projectionCentre();
        p.depthScale = std::hypot(parent.m.a, parent.m.b);
        f.projection = p;
        // The placement now lives in planeToParent, so the matrix starts afresh and gathers only
        // what lies below, in the plane's coordinates. Keeping the parent's matrix here would
        // count it twice.
        f.m = Matrix{};
    } else {
        f.m = parent.m * o.localMatrix();
    }

    if (o.scrollRect()) {
        const Rect& sr = *o.scrollRect();
        // Taken before the shift below, so that the window stays at the object's origin and only
        // its content scrolls. Intersecting means a child can narrow the clip it inherits but
        // never widen it.
        f.clip = intersect(*f.clip, toIntRect(stageBox(f, {0, 0, sr.width, sr.height})));
        f.m = f.m * Matrix::translation(-sr.x, -sr.y);
    }
    std::optional<Shape::Circle> circle;
    if (o.mask()) {
        // The mask counts where it stands itself, not relative to f.m. For a circle this clips to
        // its box only; the corners are covered by the ring at the end.
        f.clip = intersect(*f.clip, toIntRect(o.mask()->getBounds(nullptr)));
        if (auto shape = std::dynamic_pointer_cast<Shape>(o.mask()); shape && shape->circle()) {
            Matrix toStage = shape->concatenatedMatrix();
            auto c = *shape->circle();
            Point centre = toStage.apply(Point{c.cx, c.cy});
            // The length of the transformed x axis, so turning the mask keeps its size: radius 10
            // with a = 0 and b = 2 becomes 20.
            circle = Shape::Circle{centre.x, centre.y, c.r * std::hypot(toStage.a, toStage.b)};
        }
    }
    // Leaving here needs no restoring, as setClip has not been called yet. The children can be
    // skipped too, since their clips lie within this one.
    if (f.clip->isEmpty()) return;

    setClip(f.clip);
    RenderContext ctx(*this, stage);
    ctx.matrix = f.m;
    ctx.alpha = f.alpha;
    ctx.projection = f.projection;
    o.drawContent(ctx);
    if (const Container* c = o.asContainer()) {
        // A copy: drawing must not be disturbed by a child list that changes.
        for (const auto& child : c->children()) drawNode(*child, f, stage);
    }
    if (circle) {
        setClip(f.clip);
        // Has to follow the children, so that it also covers what they drew in the corners of the
        // clip.
        drawRing({circle->cx, circle->cy}, circle->r, *f.clip, stage.color);
    }
    // The next sibling, or the parent's own ring, expects the parent's clip.
    setClip(parent.clip);
}

// Covers the clip outside the circle with a ring of opaque triangles, reaching from the radius to
// beyond the farthest corner of the clip.
void Renderer::drawRing(Point centre, double radius, const IntRect& clip, uint32_t rgb) {
    // The bare stage around a circular hole: everything outside the circle is hidden.
    double far = 0;
    const double cx[2] = {static_cast<double>(clip.x), static_cast<double>(clip.x + clip.width)};
    const double cy[2] = {static_cast<double>(clip.y), static_cast<double>(clip.y + clip.height)};
    for (double px : cx)
        for (double py : cy) far = std::max(far, std::hypot(px - centre.x, py - centre.y));
    // The outer edge is made of 128 straight chords, which run slightly inside the true circle:
    // about 0.3 pixel at a distance of 1000. The margin keeps the clip's corners covered.
    far += 2;
    // A negative radius counts as 0, which hides everything in the clip.
    radius = std::max(0.0, radius);
    // The circle already contains every corner of the clip, so there is nothing to hide.
    if (radius >= far) return;
    const uint8_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    constexpr int kSegments = 128;
    std::vector<RenderVertex> v;
    v.reserve(kSegments * 6);
    for (int i = 0; i < kSegments; ++i) {
        // a1 is computed just as the next segment's a0, so neighbouring segments share identical
        // corners and no seam opens between them.
        double a0 = 2 * std::numbers::pi * i / kSegments, a1 = 2 * std::numbers::pi * (i + 1) / kSegments;
        auto pt = [&](double rad, double a) {
            return RenderVertex{static_cast<float>(centre.x + rad * std::cos(a)),
                                static_cast<float>(centre.y + rad * std::sin(a)), r, g, b, 255, 0, 0};
        };
        RenderVertex i0 = pt(radius, a0), i1 = pt(radius, a1), o0 = pt(far, a0), o1 = pt(far, a1);
        // Two triangles per segment, 768 vertices in all. They share one colour, which lets the
        // compositor's fill take them.
        v.insert(v.end(), {i0, o0, o1, i0, o1, i1});
    }
    drawColoured(v);
}

void Renderer::present() {
    // A frame in which nothing was drawn may still owe its clear.
    if (compositor_) compositor_->applyPendingClear();
    flushSdl();
    // window_ is set only for a composited window; accelerated and headless renderers present
    // through SDL.
    if (!window_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // The blit converts to the window's pixel format. When the frame was drawn straight into the
    // window's surface there is nothing to copy.
    if (surface_ != windowSurface_) SDL_BlitSurface(surface_, nullptr, windowSurface_, nullptr);
    SDL_UpdateWindowSurface(window_);
}

// Settles the owed clear and the queued commands first, so the copy holds the finished frame.
// Returns null if SDL cannot read the pixels, so callers must check.
BitmapDataPtr Renderer::readPixels() {
    if (compositor_) compositor_->applyPendingClear();
    flushSdl();
    auto out = std::make_shared<BitmapData>(width_, height_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, out->pixels(), out->strideBytes()) != 0)
        return nullptr;
    // The frame is opaque; make sure alpha says so.
    uint32_t* p = out->pixels();
    for (int i = 0, n = width_ * height_; i < n; ++i) p[i] |= 0xFF000000u;
    out->markChanged();
    return out;
}

}  // namespace rt

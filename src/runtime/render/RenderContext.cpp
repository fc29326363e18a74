/*
 * Turns bitmaps and filled rectangles into coloured triangles in stage coordinates and hands them
 * to the renderer. Each corner goes through the context's matrix and then, when a projection is
 * set, through the perspective. Flat pictures need a single quad, while projected ones are cut
 * into strips.
 */
#include "runtime/render/RenderContext.hpp"

#include <algorithm>
#include <vector>

#include "runtime/display/BitmapData.hpp"
#include "runtime/render/Renderer.hpp"

namespace rt {

Point Projection::project(Point p) const {
    const Matrix& m = planeToParent;
    // Only the scale and offset of planeToParent are used here; the turn comes from cosA and sinA
    // and leaves the vertical position alone.
    double sx = m.a * p.x, sy = m.d * p.y;
    Point inParent{m.tx + sx * cosA, m.ty + sy};
    double depth = sx * sinA * depthScale;
    Point g = parentToStage.apply(inParent);
    // Points deeper than the plane of the turn's axis shrink towards the centre: focal length 500
    // and depth 500 give 0.5, so 100 from the centre becomes 50. The floor prevents a division by
    // zero or a flipped sign.
    double s = focalLength / std::max(1e-6, focalLength + depth);
    return {centre.x + (g.x - centre.x) * s, centre.y + (g.y - centre.y) * s};
}

namespace {

// A turned plane is drawn as vertical strips so that the perspective holds.
constexpr int kStrips = 16;

// Adding 0.5 rounds to the nearest byte: 0.5 gives 128.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

}  // namespace

void RenderContext::drawBitmap(const BitmapData& data, bool smoothing) const { drawBitmap(data, Matrix{}, smoothing); }

void RenderContext::drawBitmap(const BitmapData& data, const Matrix& bitmapToObject, bool smoothing) const {
    const double w = data.width(), h = data.height();
    const uint8_t a = toByte(alpha);
    // Bitmap pixels go to object coordinates first, then through the context's matrix.
    const Matrix m = matrix * bitmapToObject;
    // Vertex colour modulates the texture: white at the object's opacity.
    // One buffer for every picture of every frame.
    thread_local std::vector<RenderVertex> v;
    // Clearing keeps the capacity, so later pictures seldom allocate.
    v.clear();
    auto vertex = [&](double bx, double by) {
        Point p = m.apply(Point{bx, by});
        if (projection) p = projection->project(p);
        return RenderVertex{static_cast<float>(p.x), static_cast<float>(p.y), 255, 255, 255, a,
                            static_cast<float>(bx / w), static_cast<float>(by / h)};
    };
    int strips = projection ? kStrips : 1;
    for (int i = 0; i < strips; ++i) {
        // With w = 160 and 16 strips, strip 1 runs from 10 to 20; neighbours compute the same
        // shared edge, so no gap opens.
        double x0 = w * i / strips, x1 = w * (i + 1) / strips;
        RenderVertex tl = vertex(x0, 0), tr = vertex(x1, 0), bl = vertex(x0, h), br = vertex(x1, h);
        // Two triangles share the diagonal from top left to bottom right, six vertices a strip.
        v.insert(v.end(), {tl, tr, br, tl, br, bl});
    }
    renderer_.drawTextured(data, v, smoothing);
}

void RenderContext::fillRect(const Rect& r, uint32_t rgb, double fillAlpha) const {
    // Splits 0xRRGGBB, so 0xFF8000 gives 255, 128, 0; the fill's opacity multiplies the object's.
    const uint8_t cr = (rgb >> 16) & 255, cg = (rgb >> 8) & 255, cb = rgb & 255, ca = toByte(alpha * fillAlpha);
    thread_local std::vector<RenderVertex> v;
    v.clear();
    auto vertex = [&](double x, double y) {
        Point p = matrix.apply(Point{x, y});
        if (projection) p = projection->project(p);
        return RenderVertex{static_cast<float>(p.x), static_cast<float>(p.y), cr, cg, cb, ca, 0, 0};
    };
    int strips = projection ? kStrips : 1;
    for (int i = 0; i < strips; ++i) {
        double x0 = r.x + r.width * i / strips, x1 = r.x + r.width * (i + 1) / strips;
        RenderVertex tl = vertex(x0, r.y), tr = vertex(x1, r.y), bl = vertex(x0, r.bottom()), br = vertex(x1, r.bottom());
        v.insert(v.end(), {tl, tr, br, tl, br, bl});
    }
    renderer_.drawColoured(v);
}

}  // namespace rt

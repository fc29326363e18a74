#include "runtime/render/SoftwareCompositor.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/render/Renderer.hpp"

namespace rt {

namespace {

// Each byte of a premultiplied pixel times m / 255 (m from 0 to 255).
inline uint32_t scalePixel(uint32_t p, uint32_t m) {
    uint32_t rb = (p & 0x00FF00FFu) * m + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    uint32_t ag = ((p >> 8) & 0x00FF00FFu) * m + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Premultiplied source over destination, both 0xAARRGGBB.
inline uint32_t over(uint32_t src, uint32_t dst) { return src + scalePixel(dst, 255 - (src >> 24)); }

// Rows of pixels: the loops the compiler vectorises, with wider variants
// picked at load time where the processor has them (the x86-64-v4 one takes
// the mixer's frame from 2.1 to 1.25 ms in alternating runs).
#define ZANDREL_ROW_LOOP __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))

ZANDREL_ROW_LOOP void overRow(uint32_t* d, const uint32_t* s, int n) {
    for (int i = 0; i < n; ++i) d[i] = over(s[i], d[i]);
}

ZANDREL_ROW_LOOP void overRowScaled(uint32_t* d, const uint32_t* s, int n, uint32_t m) {
    for (int i = 0; i < n; ++i) d[i] = over(scalePixel(s[i], m), d[i]);
}

// The same over a row that still holds one colour: the row is only written.
ZANDREL_ROW_LOOP void overColourScaled(uint32_t* d, const uint32_t* s, int n, uint32_t m, uint32_t colour) {
    for (int i = 0; i < n; ++i) d[i] = over(scalePixel(s[i], m), colour);
}

// Scaled pictures: the nearest source pixel of each destination column, in
// 32.32 fixed-point steps, into a row that is then blended as a plain one.
void pickRow(uint32_t* out, const uint32_t* s, int n, uint64_t pos, uint64_t step, uint64_t last) {
    for (int i = 0; i < n; ++i, pos += step) out[i] = s[std::min(pos >> 32, last)];
}

ZANDREL_ROW_LOOP void overRowColour(uint32_t* d, uint32_t colour, int n) {
    for (int i = 0; i < n; ++i) d[i] = over(colour, d[i]);
}

// Turned pictures: the nearest source pixel along a line through the picture,
// in 32.32 fixed-point steps of both coordinates, clamped to its edges.
void pickAffine(uint32_t* out, const uint32_t* s, int sw, int n, int64_t u, int64_t v, int64_t du, int64_t dv,
                int64_t lastX, int64_t lastY) {
    // The coordinates move in a straight line: when both ends are inside the
    // picture, so is every pixel between them, and no clamping is needed.
    const int64_t uEnd = u + du * (n - 1), vEnd = v + dv * (n - 1);
    auto inside = [&](int64_t x, int64_t y) { return x >= 0 && (x >> 32) <= lastX && y >= 0 && (y >> 32) <= lastY; };
    if (inside(u, v) && inside(uEnd, vEnd)) {
        for (int i = 0; i < n; ++i, u += du, v += dv) out[i] = s[(v >> 32) * sw + (u >> 32)];
        return;
    }
    for (int i = 0; i < n; ++i, u += du, v += dv)
        out[i] = s[std::clamp<int64_t>(v >> 32, 0, lastY) * sw + std::clamp<int64_t>(u >> 32, 0, lastX)];
}

constexpr double kFixedOne = 4294967296.0;

int64_t toFixed(double v) { return static_cast<int64_t>(std::llround(v * kFixedOne)); }

// Where the edge from a to b (a above b) crosses the row at height y.
double edgeX(const RenderVertex& a, const RenderVertex& b, double y) {
    return a.x + (static_cast<double>(b.x) - a.x) * (y - a.y) / (static_cast<double>(b.y) - a.y);
}

ZANDREL_ROW_LOOP void overColour(uint32_t* d, const uint32_t* s, int n, uint32_t colour) {
    for (int i = 0; i < n; ++i) d[i] = over(s[i], colour);
}

// A row of the picture over a row that is to hold one colour: the fully
// transparent ends of the picture's row are that colour alone.
void rowOverColour(uint32_t* d, const uint32_t* s, int n, uint32_t m, uint32_t colour, int lo, int hi) {
    lo = std::clamp(lo, 0, n);
    hi = std::clamp(hi, lo, n);
    std::fill_n(d, lo, colour);
    if (m == 255)
        overColour(d + lo, s + lo, hi - lo, colour);
    else
        overColourScaled(d + lo, s + lo, hi - lo, m, colour);
    std::fill_n(d + hi, n - hi, colour);
}

// A row of premultiplied pixels over the destination at opacity m.
void blendRow(uint32_t* d, const uint32_t* s, int n, uint32_t m) {
    if (m == 255)
        overRow(d, s, n);
    else
        overRowScaled(d, s, n, m);
}

}  // namespace

std::optional<SoftwareCompositor::Box> SoftwareCompositor::uprightBox(const RenderVertex* v, int count,
                                                                      bool wholeTexture) {
    if (count != 6) return std::nullopt;
    // The two triangles the renderer makes: (tl, tr, br) and (tl, br, bl).
    const RenderVertex &tl = v[0], &tr = v[1], &br = v[2], &bl = v[5];
    if (v[3].x != tl.x || v[3].y != tl.y || v[4].x != br.x || v[4].y != br.y) return std::nullopt;
    if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) return std::nullopt;
    if (!(tr.x > tl.x) || !(bl.y > tl.y)) return std::nullopt;  // mirrored or empty
    if (!oneColour(v, count)) return std::nullopt;
    if (wholeTexture && (tl.u != 0 || tl.v != 0 || br.u != 1 || br.v != 1 || tr.u != 1 || tr.v != 0 || bl.u != 0 || bl.v != 1))
        return std::nullopt;
    return Box{tl.x, tl.y, br.x, br.y};
}

bool SoftwareCompositor::oneColour(const RenderVertex* v, int count) {
    for (int i = 1; i < count; ++i)
        if (v[i].r != v[0].r || v[i].g != v[0].g || v[i].b != v[0].b || v[i].a != v[0].a) return false;
    return true;
}

IntRect SoftwareCompositor::area() const {
    IntRect a{0, 0, width_, height_};
    if (!clip_) return a;
    int x0 = std::max(clip_->x, 0), y0 = std::max(clip_->y, 0);
    int x1 = std::min(clip_->x + clip_->width, width_), y1 = std::min(clip_->y + clip_->height, height_);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

IntRect SoftwareCompositor::pixelsCovered(const Box& b) const {
    // A pixel is covered when its centre lies inside the box.
    int x0 = static_cast<int>(std::ceil(b.x0 - 0.5f)), y0 = static_cast<int>(std::ceil(b.y0 - 0.5f));
    int x1 = static_cast<int>(std::ceil(b.x1 - 0.5f)), y1 = static_cast<int>(std::ceil(b.y1 - 0.5f));
    const IntRect a = area();
    x0 = std::max(x0, a.x);
    y0 = std::max(y0, a.y);
    x1 = std::min(x1, a.x + a.width);
    y1 = std::min(y1, a.y + a.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

template <class Span>
void SoftwareCompositor::spans(const RenderVertex* t, Span&& span) const {
    // Sorted top to bottom (then left to right), so that an edge two triangles
    // share is computed alike in both: a pixel centre on it belongs to the one on its right.
    const RenderVertex* p[3] = {&t[0], &t[1], &t[2]};
    std::sort(p, p + 3, [](const RenderVertex* a, const RenderVertex* b) { return a->y < b->y || (a->y == b->y && a->x < b->x); });
    const IntRect a = area();
    const int top = std::max(a.y, static_cast<int>(std::ceil(p[0]->y - 0.5f)));
    const int bottom = std::min(a.y + a.height, static_cast<int>(std::ceil(p[2]->y - 0.5f)));
    for (int y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        double xa = edgeX(*p[0], *p[2], yc);
        double xb = yc < p[1]->y ? edgeX(*p[0], *p[1], yc) : edgeX(*p[1], *p[2], yc);
        if (xa > xb) std::swap(xa, xb);
        const int x0 = std::max(a.x, static_cast<int>(std::ceil(xa - 0.5)));
        const int x1 = std::min(a.x + a.width, static_cast<int>(std::ceil(xb - 0.5)));
        if (x1 > x0) span(y, x0, x1 - x0);
    }
}

void SoftwareCompositor::clearAround(const IntRect& r, uint32_t colour) {
    for (int y = 0; y < height_; ++y) {
        uint32_t* row = pixels_ + static_cast<size_t>(y) * static_cast<size_t>(pitch_);
        if (y < r.y || y >= r.y + r.height) {
            std::fill_n(row, width_, colour);
        } else {
            std::fill_n(row, r.x, colour);
            std::fill_n(row + r.x + r.width, width_ - r.x - r.width, colour);
        }
    }
}

void SoftwareCompositor::applyPendingClear() {
    if (!pendingClear_) return;
    std::fill_n(pixels_, static_cast<size_t>(pitch_) * static_cast<size_t>(height_), *pendingClear_);
    pendingClear_.reset();
}

bool SoftwareCompositor::drawPicture(const BitmapData& data, const RenderVertex* v, int count) {
    if (count <= 0 || count % 3 != 0 || !oneColour(v, count)) return false;
    if (auto box = uprightBox(v, count, true)) {
        drawUpright(data, *box, v[0].a);
        return true;
    }
    applyPendingClear();
    if (v[0].a == 0) return true;
    for (int i = 0; i < count; i += 3) drawTriangle(data, v + i, v[0].a);
    return true;
}

void SoftwareCompositor::drawTriangle(const BitmapData& data, const RenderVertex* t, uint32_t m) {
    // From frame coordinates to source pixels: u = A x + B y + C, v = D x + E y + F.
    const double sw = data.width(), sh = data.height();
    const double x0 = t[0].x, y0 = t[0].y, ex1 = t[1].x - x0, ey1 = t[1].y - y0, ex2 = t[2].x - x0, ey2 = t[2].y - y0;
    const double det = ex1 * ey2 - ex2 * ey1;
    if (std::abs(det) < 1e-9) return;
    const double u0 = t[0].u * sw, du1 = t[1].u * sw - u0, du2 = t[2].u * sw - u0;
    const double v0 = t[0].v * sh, dv1 = t[1].v * sh - v0, dv2 = t[2].v * sh - v0;
    const double A = (du1 * ey2 - du2 * ey1) / det, B = (du2 * ex1 - du1 * ex2) / det;
    const double D = (dv1 * ey2 - dv2 * ey1) / det, E = (dv2 * ex1 - dv1 * ex2) / det;
    const int64_t stepU = toFixed(A), stepV = toFixed(D);
    const uint32_t* src = data.pixels();
    const bool copy = m == 255 && data.isOpaque();
    thread_local std::vector<uint32_t> picked;
    const auto& inked = data.inkedColumns();
    spans(t, [&](int y, int x, int n) {
        const double xc = x + 0.5 - x0, yc = y + 0.5 - y0;
        double su = u0 + A * xc + B * yc, sv = v0 + D * xc + E * yc;
        if (!copy) {
            // Only the part of the row that passes the inked columns of the source rows it crosses.
            const int r0 = std::clamp(static_cast<int>(std::floor(std::min(sv, sv + D * (n - 1)))), 0, data.height() - 1);
            const int r1 = std::clamp(static_cast<int>(std::floor(std::max(sv, sv + D * (n - 1)))), 0, data.height() - 1);
            int first = data.width(), end = 0;
            for (int r = r0; r <= r1; ++r) {
                const auto ink = inked[static_cast<size_t>(r)];
                if (ink.end > ink.first) first = std::min(first, ink.first), end = std::max(end, ink.end);
            }
            if (end <= first) return;
            double t0 = 0, t1 = n;
            if (A != 0) {
                const double ta = (first - su) / A, tb = (end - su) / A;
                t0 = std::max(t0, std::floor(std::min(ta, tb)) - 1);
                t1 = std::min(t1, std::ceil(std::max(ta, tb)) + 1);
            } else if (su < first - 1 || su > end + 1) {
                return;
            }
            if (t1 <= t0) return;
            const int skip = static_cast<int>(t0);
            x += skip, n = static_cast<int>(t1) - skip;
            su += A * skip, sv += D * skip;
        }
        uint32_t* drow = pixels_ + static_cast<size_t>(y) * static_cast<size_t>(pitch_) + x;
        if (picked.size() < static_cast<size_t>(n)) picked.resize(static_cast<size_t>(n));
        uint32_t* out = copy ? drow : picked.data();
        pickAffine(out, src, data.width(), n, toFixed(su), toFixed(sv), stepU, stepV, data.width() - 1, data.height() - 1);
        if (copy) return;
        int lo = 0, hi = n;
        while (lo < hi && (out[lo] >> 24) == 0) ++lo;
        while (hi > lo && (out[hi - 1] >> 24) == 0) --hi;
        if (hi > lo) blendRow(drow + lo, out + lo, hi - lo, m);
    });
}

void SoftwareCompositor::drawUpright(const BitmapData& data, const Box& box, uint32_t m) {
    IntRect px = pixelsCovered(box);
    const bool coversClip = px == area();
    const int sw = data.width(), sh = data.height();
    const float scaleX = sw / (box.x1 - box.x0), scaleY = sh / (box.y1 - box.y0);
    const int sx = std::clamp(static_cast<int>((px.x + 0.5f - box.x0) * scaleX), 0, sw - 1);
    const bool unscaled = std::abs(scaleX - 1) < 1e-4f && sx + px.width <= sw;
    // A picture over all that may be drawn needs no clearing pass beneath it:
    // each row is made from the picture over the clear colour, or is the opaque
    // picture itself; only the frame around the clip is cleared.
    const bool overClear = pendingClear_ && coversClip && m > 0;
    const uint32_t clearColour = pendingClear_.value_or(0);
    if (pendingClear_ && !overClear) applyPendingClear();
    if (overClear) clearAround(px, clearColour);
    pendingClear_.reset();
    if (m == 0 || px.isEmpty()) return;
    const uint32_t* src = data.pixels();
    const bool copy = m == 255 && data.isOpaque();
    // Fully transparent ends of a row change nothing (or are the clear colour alone).
    const auto& inked = data.inkedColumns();
    if (unscaled) {
        const int n = px.width;
        for (int y = px.y; y < px.y + px.height; ++y) {
            int sy = std::clamp(static_cast<int>((y + 0.5f - box.y0) * scaleY), 0, sh - 1);
            const uint32_t* srow = src + static_cast<size_t>(sy) * static_cast<size_t>(sw) + sx;
            uint32_t* drow = pixels_ + static_cast<size_t>(y) * static_cast<size_t>(pitch_) + px.x;
            if (copy) {
                std::copy_n(srow, n, drow);
            } else {
                const auto ink = inked[static_cast<size_t>(sy)];
                const int lo = std::max(0, ink.first - sx), hi = std::min(n, ink.end - sx);
                if (overClear)
                    rowOverColour(drow, srow, n, m, clearColour, lo, hi);
                else if (hi > lo)
                    blendRow(drow + lo, srow + lo, hi - lo, m);
            }
        }
        return;
    }
    // Each source row is picked once for all the rows it covers.
    const double step = sw / (static_cast<double>(box.x1) - box.x0);
    const double first = std::max(0.0, (px.x + 0.5 - box.x0) * step);
    const auto pos = static_cast<uint64_t>(first * kFixedOne), stride = static_cast<uint64_t>(step * kFixedOne);
    const uint64_t last = static_cast<uint64_t>(sw - 1);
    // The first destination column that picks source column c or a later one.
    auto columnFor = [&](int c) {
        const uint64_t target = static_cast<uint64_t>(c) << 32;
        if (target <= pos) return 0;
        return static_cast<int>(std::min<uint64_t>(px.width, (target - pos + stride - 1) / stride));
    };
    thread_local std::vector<uint32_t> picked;
    picked.resize(static_cast<size_t>(px.width));
    int pickedRow = -1, lo = 0, hi = px.width;
    for (int y = px.y; y < px.y + px.height; ++y) {
        int sy = std::clamp(static_cast<int>((y + 0.5f - box.y0) * scaleY), 0, sh - 1);
        uint32_t* drow = pixels_ + static_cast<size_t>(y) * static_cast<size_t>(pitch_) + px.x;
        const uint32_t* srow = src + static_cast<size_t>(sy) * static_cast<size_t>(sw);
        if (copy) {
            pickRow(drow, srow, px.width, pos, stride, last);
            continue;
        }
        if (sy != pickedRow) {
            const auto ink = inked[static_cast<size_t>(sy)];
            lo = ink.end > ink.first ? columnFor(ink.first) : 0;
            hi = ink.end > ink.first ? columnFor(ink.end) : 0;
            if (hi > lo) pickRow(picked.data() + lo, srow, hi - lo, pos + static_cast<uint64_t>(lo) * stride, stride, last);
            pickedRow = sy;
        }
        if (overClear)
            rowOverColour(drow, picked.data(), px.width, m, clearColour, lo, hi);
        else if (hi > lo)
            blendRow(drow + lo, picked.data() + lo, hi - lo, m);
    }
}

bool SoftwareCompositor::fill(const RenderVertex* v, int count) {
    if (count <= 0 || count % 3 != 0 || !oneColour(v, count)) return false;
    applyPendingClear();
    const uint32_t a = v[0].a;
    if (a == 0) return true;
    const uint32_t colour = scalePixel(0xFF000000u | (uint32_t{v[0].r} << 16) | (uint32_t{v[0].g} << 8) | v[0].b, a);
    auto fillSpan = [&](int y, int x, int n) {
        uint32_t* row = pixels_ + static_cast<size_t>(y) * static_cast<size_t>(pitch_) + x;
        if (a == 255)
            std::fill_n(row, n, colour);
        else
            overRowColour(row, colour, n);
    };
    if (auto box = uprightBox(v, count, false)) {
        const IntRect px = pixelsCovered(*box);
        for (int y = px.y; y < px.y + px.height; ++y) fillSpan(y, px.x, px.width);
        return true;
    }
    for (int i = 0; i < count; i += 3) spans(v + i, fillSpan);
    return true;
}

}  // namespace rt

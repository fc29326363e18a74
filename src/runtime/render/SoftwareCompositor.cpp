#include "runtime/render/SoftwareCompositor.hpp"

#include <algorithm>
#include <cmath>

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

// Rows of pixels: the loops the compiler vectorises, with a wider variant
// picked at load time where the processor has it.
#define ZANDREL_ROW_LOOP __attribute__((target_clones("avx2", "default")))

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

// Scaled pictures: the nearest source pixel of each destination column.
ZANDREL_ROW_LOOP void overRowPicked(uint32_t* d, const uint32_t* s, const int* columns, int n) {
    for (int i = 0; i < n; ++i) d[i] = over(s[columns[i]], d[i]);
}

ZANDREL_ROW_LOOP void overRowPickedScaled(uint32_t* d, const uint32_t* s, const int* columns, int n, uint32_t m) {
    for (int i = 0; i < n; ++i) d[i] = over(scalePixel(s[columns[i]], m), d[i]);
}

ZANDREL_ROW_LOOP void overRowColour(uint32_t* d, uint32_t colour, int n) {
    for (int i = 0; i < n; ++i) d[i] = over(colour, d[i]);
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
    for (int i = 1; i < 6; ++i)
        if (v[i].r != v[0].r || v[i].g != v[0].g || v[i].b != v[0].b || v[i].a != v[0].a) return std::nullopt;
    if (wholeTexture && (tl.u != 0 || tl.v != 0 || br.u != 1 || br.v != 1 || tr.u != 1 || tr.v != 0 || bl.u != 0 || bl.v != 1))
        return std::nullopt;
    return Box{tl.x, tl.y, br.x, br.y};
}

IntRect SoftwareCompositor::pixelsCovered(const Box& b) const {
    // A pixel is covered when its centre lies inside the box.
    int x0 = static_cast<int>(std::ceil(b.x0 - 0.5f)), y0 = static_cast<int>(std::ceil(b.y0 - 0.5f));
    int x1 = static_cast<int>(std::ceil(b.x1 - 0.5f)), y1 = static_cast<int>(std::ceil(b.y1 - 0.5f));
    IntRect area{0, 0, width_, height_};
    if (clip_) area = *clip_;
    x0 = std::max(x0, std::max(area.x, 0));
    y0 = std::max(y0, std::max(area.y, 0));
    x1 = std::min(x1, std::min(area.x + area.width, width_));
    y1 = std::min(y1, std::min(area.y + area.height, height_));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SoftwareCompositor::applyPendingClear() {
    if (!pendingClear_) return;
    std::fill_n(pixels_, static_cast<size_t>(pitch_) * static_cast<size_t>(height_), *pendingClear_);
    pendingClear_.reset();
}

bool SoftwareCompositor::drawPicture(const BitmapData& data, const RenderVertex* v, int count) {
    auto box = uprightBox(v, count, true);
    if (!box) return false;
    const uint32_t m = v[0].a;
    IntRect px = pixelsCovered(*box);
    const bool coversAll = px == IntRect{0, 0, width_, height_};
    const int sw = data.width(), sh = data.height();
    const float scaleX = sw / (box->x1 - box->x0), scaleY = sh / (box->y1 - box->y0);
    const bool unscaled = std::abs(scaleX - 1) < 1e-4f;
    // An opaque picture over the whole frame needs no clearing pass: drawn
    // whole, or faded over the clear colour, which each row is made from.
    const bool overClear = pendingClear_ && coversAll && data.isOpaque() && (m == 255 || (m > 0 && unscaled));
    const uint32_t clearColour = pendingClear_.value_or(0);
    if (pendingClear_ && !overClear) applyPendingClear();
    pendingClear_.reset();
    if (m == 0 || px.isEmpty()) return true;
    const uint32_t* src = data.pixels();
    // Nearest source pixel for each destination column, computed once.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<size_t>(px.width));
    for (int i = 0; i < px.width; ++i)
        columns[static_cast<size_t>(i)] =
            std::clamp(static_cast<int>((px.x + i + 0.5f - box->x0) * scaleX), 0, sw - 1);
    const bool copy = unscaled && m == 255 && data.isOpaque();
    for (int y = px.y; y < px.y + px.height; ++y) {
        int sy = std::clamp(static_cast<int>((y + 0.5f - box->y0) * scaleY), 0, sh - 1);
        const uint32_t* srow = src + static_cast<size_t>(sy) * static_cast<size_t>(sw);
        uint32_t* drow = pixels_ + static_cast<size_t>(y) * static_cast<size_t>(pitch_) + px.x;
        if (copy) {
            std::copy_n(srow + columns[0], px.width, drow);
        } else if (unscaled && m == 255) {
            overRow(drow, srow + columns[0], px.width);
        } else if (unscaled && overClear) {
            overColourScaled(drow, srow + columns[0], px.width, m, clearColour);
        } else if (unscaled) {
            overRowScaled(drow, srow + columns[0], px.width, m);
        } else if (m == 255) {
            overRowPicked(drow, srow, columns.data(), px.width);
        } else {
            overRowPickedScaled(drow, srow, columns.data(), px.width, m);
        }
    }
    return true;
}

bool SoftwareCompositor::fill(const RenderVertex* v, int count) {
    auto box = uprightBox(v, count, false);
    if (!box) return false;
    applyPendingClear();
    const uint32_t a = v[0].a;
    if (a == 0) return true;
    IntRect px = pixelsCovered(*box);
    uint32_t colour = scalePixel(0xFF000000u | (uint32_t{v[0].r} << 16) | (uint32_t{v[0].g} << 8) | v[0].b, a);
    for (int y = px.y; y < px.y + px.height; ++y) {
        uint32_t* row = pixels_ + static_cast<size_t>(y) * static_cast<size_t>(pitch_) + px.x;
        if (a == 255)
            std::fill_n(row, px.width, colour);
        else
            overRowColour(row, colour, px.width);
    }
    return true;
}

}  // namespace rt

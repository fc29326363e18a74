/*
 * Takes the alpha of a rasterised text, widens it into a rim mask, blurs that into a glow mask,
 * and composes text, rim and glow into a new bitmap. The masks are float arrays of the padded
 * canvas's size, stored row by row. The source picture is only read, and must not be null.
 */
#include "screens/misc/RimmedText.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/display/BitmapData.hpp"

namespace zandrel {

namespace {

// The black outer glow: blur 4 by 4 (design units) at strength 10, three box-blur passes.
constexpr double GLOW_BLUR = 4;
constexpr double GLOW_STRENGTH = 10;
constexpr int GLOW_PASSES = 3;

// One pass of a box blur of width `size` along rows (step 1) or columns.
void boxBlur(std::vector<float>& a, int w, int h, int size, bool rows) {
    if (size <= 1) return;
    // The window runs from i - trail to i + lead, `size` samples in all. Size 5 gives 2 and 2;
    // size 4 gives lead 2 and trail 1, so an even blur leans by half a pixel.
    int lead = size / 2;
    int trail = size - lead - 1;
    int lines = rows ? h : w;
    int length = rows ? w : h;
    std::vector<float> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return rows ? a[static_cast<size_t>(l * w + i)] : a[static_cast<size_t>(i * w + l)];
        };
        // The running sum still needs the old samples after their places are overwritten, so it
        // reads from this copy.
        for (int i = 0; i < length; ++i) line[static_cast<size_t>(i)] = at(i);
        float sum = 0;
        for (int i = -trail; i <= lead; ++i)
            if (i >= 0 && i < length) sum += line[static_cast<size_t>(i)];
        for (int i = 0; i < length; ++i) {
            // Divided by the full size at the edges too: samples beyond the canvas count as 0.
            at(i) = sum / static_cast<float>(size);
            int in = i + lead + 1;
            int out = i - trail;
            if (in < length) sum += line[static_cast<size_t>(in)];
            if (out >= 0) sum -= line[static_cast<size_t>(out)];
        }
    }
}

}  // namespace

BitmapSequenceItemPtr RimmedText::withRimAndGlow(const BitmapSequenceItemPtr& text, uint32_t rimColour, double rimUnits,
                                                 double scale) {
    int rim = std::max(1, static_cast<int>(std::lround(rimUnits * scale)));
    int blur = std::max(1, static_cast<int>(std::lround(GLOW_BLUR * scale)));
    // Room for the reach of all the blur passes plus one pixel. At scale 1, blur 4 reaches at most
    // 3 * 2 = 6 pixels, so this is 7; with a rim of 3 the pad is 10, and a 50 by 20 text gets a 70
    // by 40 canvas.
    int glowPad = blur * GLOW_PASSES / 2 + 1;
    int pad = rim + glowPad;
    const rt::BitmapData& src = *text->bitmapData;
    int w = src.width() + 2 * pad;
    int h = src.height() + 2 * pad;
    std::vector<float> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0.f);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            mask[static_cast<size_t>((y + pad) * w + x + pad)] =
                static_cast<float>(src.pixels()[y * src.width() + x] >> 24) / 255.f;
    // The rim: the word's shape grown by `rim` pixels, with a hard edge.
    std::vector<float> rimMask = mask;
    boxBlur(rimMask, w, h, 2 * rim + 1, true);
    boxBlur(rimMask, w, h, 2 * rim + 1, false);
    // The two blurs leave the mean over a square of 2 * rim + 1 pixels a side. For rim 3 that is
    // 49 pixels, so an eighth of them, about 6 opaque ones, already makes the rim solid.
    for (float& v : rimMask) v = std::min(1.f, v * 8.f);
    std::vector<float> glowMask = rimMask;
    for (int pass = 0; pass < GLOW_PASSES; ++pass) {
        boxBlur(glowMask, w, h, blur, true);
        boxBlur(glowMask, w, h, blur, false);
    }
    const float rimRGB[3] = {static_cast<float>((rimColour >> 16) & 0xFF), static_cast<float>((rimColour >> 8) & 0xFF),
                             static_cast<float>(rimColour & 0xFF)};
    auto out = std::make_shared<rt::BitmapData>(w, h);
    uint32_t* dst = out->pixels();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            float glow = std::min(1.f, glowMask[i] * static_cast<float>(GLOW_STRENGTH));
            float ra = rimMask[i];
            int sx = x - pad;
            int sy = y - pad;
            uint32_t p = (sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height())
                             ? src.pixels()[sy * src.width() + sx]
                             : 0;
            float ta = static_cast<float>(p >> 24) / 255.f;
            // Premultiplied: the word over the rim over the black glow.
            float under = (1 - ta) * ra;
            // Each layer fills what the ones above leave open. The glow appears in the alpha
            // alone, because premultiplied black adds nothing to the colour.
            float alpha = ta + (1 - ta) * (ra + (1 - ra) * glow);
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) {
                float v = static_cast<float>((p >> (16 - 8 * c)) & 0xFF) + under * rimRGB[c];
                // The limit keeps a sum above 255 from spilling into the neighbouring channel.
                rgb |= static_cast<uint32_t>(std::min(255L, std::lround(v))) << (16 - 8 * c);
            }
            auto a = static_cast<uint32_t>(std::lround(alpha * 255.f));
            dst[i] = (a << 24) | rgb;
        }
    }
    out->markChanged();
    auto item = std::make_shared<BitmapSequenceItem>();
    item->bitmapData = out;
    item->xOrigin = text->xOrigin + pad;
    // The row just below the rim when the text reaches its picture's last row: in the 70 by 40
    // example, 40 - 7 = 33, which is 10 + 20 + 3.
    item->yOrigin = h - glowPad;
    return item;
}

}  // namespace zandrel

#pragma once

#include <cstdint>
#include <optional>

#include "runtime/display/BitmapData.hpp"
#include "runtime/geom/Rect.hpp"

namespace rt {

struct RenderVertex;

// The software renderer's drawing of pictures and fills, blended straight into
// the surface from premultiplied pixels with the nearest source pixel: upright
// rectangles (possibly scaled) by rows, and any other triangles (turned,
// skewed, mirrored, the strips of a perspective) by affine stepping along each
// row. SDL's own software blending is several times slower; what the
// compositor refuses (vertices of several colours) still goes through SDL.
class SoftwareCompositor {
public:
    SoftwareCompositor(uint32_t* pixels, int width, int height, int pitchPixels)
        : pixels_(pixels), width_(width), height_(height), pitch_(pitchPixels) {}

    void setClip(const std::optional<IntRect>& clip) { clip_ = clip; }
    // Clears to an opaque colour before the next drawing, unless that drawing
    // is an opaque picture covering the whole surface (a full-screen background).
    void clear(uint32_t rgb) { pendingClear_ = 0xFF000000u | rgb; }
    // Does a clear still pending (before someone else draws on the surface).
    void applyPendingClear();

    // Draws the triangles (three vertices each) when they share one opacity;
    // false when they do not.
    bool drawPicture(const BitmapData& data, const RenderVertex* v, int count);
    // Fills the triangles when they share one colour; false otherwise.
    bool fill(const RenderVertex* v, int count);

private:
    struct Box {
        float x0, y0, x1, y1;
    };
    static std::optional<Box> uprightBox(const RenderVertex* v, int count, bool wholeTexture);
    static bool oneColour(const RenderVertex* v, int count);
    IntRect area() const;
    IntRect pixelsCovered(const Box& b) const;
    // Fills the frame around r with the colour.
    void clearAround(const IntRect& r, uint32_t colour);
    void drawUpright(const BitmapData& data, const Box& box, uint32_t m);
    void drawTriangle(const BitmapData& data, const RenderVertex* t, uint32_t m);
    // Calls span(y, x, n) for the pixels of each row whose centres the
    // triangle covers, inside the clip; triangles that share an edge share no pixel.
    template <class Span>
    void spans(const RenderVertex* t, Span&& span) const;

    uint32_t* pixels_;
    int width_;
    int height_;
    int pitch_;
    std::optional<IntRect> clip_;
    std::optional<uint32_t> pendingClear_;
};

}  // namespace rt

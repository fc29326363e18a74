#pragma once

#include <cstdint>
#include <optional>

#include "runtime/display/BitmapData.hpp"
#include "runtime/geom/Rect.hpp"

namespace rt {

struct RenderVertex;

// Fast paths of the software renderer: pictures drawn upright (unturned,
// unrotated, possibly scaled) and plain rectangles, blended straight into the
// surface from premultiplied pixels. SDL's own software blending is several
// times slower for alpha-blended sprites; everything else still goes through SDL.
class SoftwareCompositor {
public:
    SoftwareCompositor(uint32_t* pixels, int width, int height, int pitchPixels)
        : pixels_(pixels), width_(width), height_(height), pitch_(pitchPixels) {}

    // The same surface moved to other memory (a window's frame, locked again).
    void retarget(uint32_t* pixels) { pixels_ = pixels; }
    void setClip(const std::optional<IntRect>& clip) { clip_ = clip; }
    // Clears to an opaque colour before the next drawing, unless that drawing
    // is an opaque picture covering the whole surface (a full-screen background).
    void clear(uint32_t rgb) { pendingClear_ = 0xFF000000u | rgb; }
    // Does a clear still pending (before someone else draws on the surface).
    void applyPendingClear();

    // Draws when the six vertices (two triangles) are an upright rectangle
    // covering the whole picture with one opacity; false when they are not.
    bool drawPicture(const BitmapData& data, const RenderVertex* v, int count);
    // Fills when the six vertices are an upright rectangle of one colour; false otherwise.
    bool fill(const RenderVertex* v, int count);

private:
    struct Box {
        float x0, y0, x1, y1;
    };
    static std::optional<Box> uprightBox(const RenderVertex* v, int count, bool wholeTexture);
    IntRect pixelsCovered(const Box& b) const;

    uint32_t* pixels_;
    int width_;
    int height_;
    int pitch_;
    std::optional<IntRect> clip_;
    std::optional<uint32_t> pendingClear_;
};

}  // namespace rt

#pragma once

#include <vector>

#include "runtime/render/Renderer.hpp"

namespace rt {

// SDL's software triangles compute texture coordinates in 32-bit fixed point:
// a triangle whose pixel area times the texture's side passes 2^28 overflows
// and reads outside the texture (a crash, or stray pixels). Large triangles
// are cut along their longest edge until every piece is safely under it;
// upright rectangles, which SDL copies instead, stay whole.
class TriangleSplitter {
public:
    // Pixel area times texture side a piece may have: a quarter of SDL's limit.
    static constexpr double LIMIT = double(1 << 26);

    // `in` is a triangle list. Returns it when every triangle is within the
    // limit, else the same surface cut into pieces that are (in a buffer kept
    // for the thread, valid until the next call).
    static const std::vector<RenderVertex>& safe(const std::vector<RenderVertex>& in, int textureSide);
    // Whether the six vertices are an upright rectangle, which SDL draws as a copy.
    static bool uprightPair(const RenderVertex* v);
    static double area(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c);
};

}  // namespace rt

/*
 * Returns a triangle list unchanged when it already keeps the area limit, and otherwise rebuilds
 * it in a per-thread buffer with the oversized triangles halved until they fit. The quick scan and
 * the rebuilding pass use the same test, so they agree on what stays whole. The result may refer
 * to the caller's own vector, which must then outlive its use.
 */
#include "runtime/render/TriangleSplitter.hpp"

#include <array>
#include <cmath>
#include <cstddef>

namespace rt {

namespace {

RenderVertex midpoint(const RenderVertex& p, const RenderVertex& q) {
    // The bytes are summed as int, so they cannot wrap, and halves round up: 10 and 13 give 12,
    // 255 and 255 give 255.
    auto avg = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a + b + 1) / 2); };
    return {(p.x + q.x) / 2, (p.y + q.y) / 2, avg(p.r, q.r), avg(p.g, q.g), avg(p.b, q.b), avg(p.a, q.a),
            (p.u + q.u) / 2, (p.v + q.v) / 2};
}

float lengthSquared(const RenderVertex& p, const RenderVertex& q) {
    return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
}

}  // namespace

double TriangleSplitter::area(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c) {
    // Half the cross product of two edges; the absolute value makes it independent of the winding.
    return std::abs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
}

bool TriangleSplitter::uprightPair(const RenderVertex* v) {
    // As RenderContext lays a rectangle out: tl, tr, br, tl, br, bl.
    return v[0].x == v[3].x && v[0].y == v[3].y && v[2].x == v[4].x && v[2].y == v[4].y && v[0].y == v[1].y &&
           v[1].x == v[2].x && v[2].y == v[5].y && v[5].x == v[0].x;
}

const std::vector<RenderVertex>& TriangleSplitter::safe(const std::vector<RenderVertex>& in, int textureSide) {
    // Written as "not over" so that a triangle with NaN corners is passed on, not cut for ever.
    auto within = [textureSide](const RenderVertex& a, const RenderVertex& b, const RenderVertex& c) {
        return !(area(a, b, c) * textureSide > LIMIT);
    };
    // Upright rectangles SDL copies without its triangles: they stay whole.
    auto keep = [&](size_t i) {
        // Gives the number of vertices to copy as they are: 6 for a rectangle, 3 for a triangle
        // that fits, 0 for one to cut. The rectangle is tried first, since its halves may each be
        // over the limit.
        return (i + 5 < in.size() && uprightPair(&in[i])) ? 6 : within(in[i], in[i + 1], in[i + 2]) ? 3 : 0;
    };
    bool all = true;
    for (size_t i = 0, n = 0; i + 2 < in.size() && all; i += n) all = (n = static_cast<size_t>(keep(i))) != 0;
    if (all) return in;
    thread_local std::vector<RenderVertex> out;
    thread_local std::vector<std::array<RenderVertex, 3>> pending;
    out.clear();
    for (size_t i = 0; i + 2 < in.size();) {
        if (int n = keep(i)) {
            out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i), in.begin() + static_cast<std::ptrdiff_t>(i) + n);
            i += static_cast<size_t>(n);
            continue;
        }
        pending.push_back({in[i], in[i + 1], in[i + 2]});
        i += 3;
        while (!pending.empty()) {
            auto t = pending.back();
            pending.pop_back();
            if (within(t[0], t[1], t[2])) {
                out.insert(out.end(), t.begin(), t.end());
                continue;
            }
            // Cut the longest edge (k, k+1) at its middle; keep the winding.
            int k = 0;
            float longest = -1;
            for (int e = 0; e < 3; ++e) {
                float l = lengthSquared(t[e], t[(e + 1) % 3]);
                if (l > longest) longest = l, k = e;
            }
            const RenderVertex a = t[static_cast<size_t>(k)];
            const RenderVertex b = t[static_cast<size_t>((k + 1) % 3)];
            const RenderVertex c = t[static_cast<size_t>((k + 2) % 3)];
            // Each cut halves the area: with a side of 1024 a piece may have 65536 pixels, so a
            // triangle of 524288 ends as 8 pieces, three cuts deep.
            RenderVertex m = midpoint(a, b);
            pending.push_back({a, m, c});
            pending.push_back({m, b, c});
        }
    }
    return out;
}

}  // namespace rt

#pragma once

#include <cstdint>

#include "runtime/geom/Rect.hpp"

namespace rt {
class Shape;
}

namespace zandrel {

// A rounded plate in a rim of another colour: the outlined tags, pills and
// buttons drawn as shapes rather than art.
class RimmedPlate {
public:
    RimmedPlate() = delete;

    struct Look {
        double corner;  // of the face
        double rim;     // its width beyond the face on every side
        uint32_t rimRgb, faceRgb;
        double alpha = 1;
    };
    // Adds the rim and then the face over it to `shape`.
    static void draw(rt::Shape& shape, const rt::Rect& face, const Look& look);
};

}  // namespace zandrel

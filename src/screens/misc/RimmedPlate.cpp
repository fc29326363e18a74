/*
 * Fills the larger rim rectangle first and the face over it, so with an alpha below 1 the rim's
 * colour also shows through the face.
 */
#include "screens/misc/RimmedPlate.hpp"

#include "runtime/display/Shape.hpp"

namespace zandrel {

void RimmedPlate::draw(rt::Shape& shape, const rt::Rect& face, const Look& look) {
    const double rim = look.rim;
    shape.beginFill(look.rimRgb, look.alpha);
    // A 100 by 40 face with rim 3 gets a 106 by 46 plate.
    shape.drawRoundRect(face.x - rim, face.y - rim, face.width + 2 * rim, face.height + 2 * rim, look.corner + rim);
    shape.beginFill(look.faceRgb, look.alpha);
    shape.drawRoundRect(face.x, face.y, face.width, face.height, look.corner);
    shape.endFill();
}

}  // namespace zandrel

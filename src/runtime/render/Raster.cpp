/*
 * Paints a display tree into a bitmap depth first: an object clips, paints its own content, then
 * its children above it, all between one save and one restore so that its clips end with its
 * subtree. The root starts at full opacity whatever its own alpha says, and its visibility is not
 * checked; those tests are made on children just before the recursion.
 */
#include "runtime/render/Raster.hpp"

#include <cairo.h>

#include <numbers>

#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/render/Canvas.hpp"

namespace rt {

namespace {

void paintTree(const DisplayObject& o, const Matrix& m, Canvas& canvas, double alpha, bool ownMask = true) {
    Matrix content = m;
    canvas.save();
    if (o.scrollRect()) {
        const Rect& r = *o.scrollRect();
        canvas.setMatrix(m);
        canvas.clipRect({0, 0, r.width, r.height});
        // The clip above stays at the object's origin while the content slides beneath it: with
        // r.x = 30, content at x = 30 lands on the window's left edge.
        content = m * Matrix::translation(-r.x, -r.y);
    }
    if (o.mask() && ownMask) {
        // Rectangular masks clip by their bounds in this object's coordinates.
        Rect mb = o.mask()->getBounds(&o);
        canvas.setMatrix(content);
        if (auto circle = std::dynamic_pointer_cast<Shape>(o.mask()); circle && circle->circle()) {
            Matrix toHere = o.mask()->transformTo(&o);
            auto c = *circle->circle();
            Point centre = toHere.apply(Point{c.cx, c.cy});
            cairo_arc(canvas.cairo(), centre.x, centre.y, c.r * toHere.a, 0, 2 * std::numbers::pi);
            cairo_clip(canvas.cairo());
        } else {
            canvas.clipRect(mb);
        }
    }
    // Fading the subtree as a group keeps overlapping children from showing through one another,
    // as they would if faded singly.
    bool group = alpha < 1;
    if (group) canvas.beginGroup();
    canvas.setMatrix(content);
    o.paintContent(canvas);
    if (const Container* c = o.asContainer()) {
        for (const auto& child : c->children()) {
            if (!child->visible || child->isMasking() || child->alpha <= 0) continue;
            // ownMask falls back to true here, so leaving out the source's mask does not leave out
            // those of its descendants.
            paintTree(*child, content * child->localMatrix(), canvas, child->alpha);
        }
    }
    if (group) canvas.endGroup(alpha);
    canvas.restore();
}

}  // namespace

void Raster::draw(const DisplayObject& source, const Matrix& transform, BitmapData& target, bool ownMask) {
    Canvas canvas(target);
    paintTree(source, transform, canvas, 1.0, ownMask);
}

}  // namespace rt

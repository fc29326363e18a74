/*
 * Works out where a display object lies and how large it is, by combining placement, scroll
 * offsets and the parent chain. Coordinate conversion and bounds both build on concatenatedMatrix,
 * which starts from localMatrix. Sizes are measured in the object's own coordinates and then
 * scaled.
 */
#include "runtime/display/DisplayObject.hpp"

#include <cmath>
#include <numbers>

#include "runtime/display/Container.hpp"
#include "runtime/display/Stage.hpp"

namespace rt {

// Without this the former mask would still count as masking and be left out of bounds.
DisplayObject::~DisplayObject() {
    if (mask_) --mask_->maskingCount_;
}

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    // Gives null when the topmost ancestor is not a Stage.
    return const_cast<Stage*>(dynamic_cast<const Stage*>(o));
}

void DisplayObject::removeFromParent() {
    // This may drop the last reference, so nothing may touch the object afterwards.
    if (parent_) parent_->removeChild(this);
}

void DisplayObject::setMask(std::shared_ptr<DisplayObject> mask) {
    // A count rather than a flag, because one object can mask several others.
    if (mask_) --mask_->maskingCount_;
    mask_ = std::move(mask);
    if (mask_) ++mask_->maskingCount_;
}

Matrix DisplayObject::localMatrix() const {
    if (rotation == 0) return {scaleX, 0, 0, scaleY, x, y};
    double r = rotation * std::numbers::pi / 180.0, c = std::cos(r), s = std::sin(r);
    // For rotation 90, scaleX 2 and scaleY 3 this is about {0, 2, -3, 0, x, y}.
    return {scaleX * c, scaleX * s, -scaleY * s, scaleY * c, x, y};
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = localMatrix();
    for (const DisplayObject* p = parent_; p; p = p->parent_) {
        // An ancestor's scroll shift acts on its content, so it comes before that ancestor's own
        // placement.
        if (p->scrollRect_) m = Matrix::translation(-p->scrollRect_->x, -p->scrollRect_->y) * m;
        m = p->localMatrix() * m;
    }
    if (scrollRect_) m = m * Matrix::translation(-scrollRect_->x, -scrollRect_->y);
    return m;
}

Point DisplayObject::localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }

Point DisplayObject::globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }

Matrix DisplayObject::transformTo(const DisplayObject* space) const {
    Matrix toStage = concatenatedMatrix();
    if (!space) return toStage;
    if (space == this) return Matrix{};
    return space->concatenatedMatrix().inverted() * toStage;
}

namespace {

// Bounds of `o`'s subtree, where `placement` maps o's coordinates (before its
// scroll offset) into the target space.
Rect subtreeBounds(const DisplayObject& o, const Matrix& placement) {
    Matrix content = placement;
    if (o.scrollRect()) content = content * Matrix::translation(-o.scrollRect()->x, -o.scrollRect()->y);
    Rect r;
    Rect own = o.contentBounds();
    if (!own.isEmpty()) r = content.apply(own);
    if (const Container* c = o.asContainer()) {
        for (const auto& child : c->children()) {
            // Only descendants are tested for visibility; a hidden object can still be measured
            // itself.
            if (!child->visible || child->isMasking()) continue;
            r = r.united(subtreeBounds(*child, content * child->localMatrix()));
        }
    }
    // The window uses placement, not content, because it stays put while the content shifts. With
    // scroll rect {10, 0, 50, 20}, content from 10 to 60 lands at 0 to 50.
    if (o.scrollRect()) r = r.intersected(placement.apply(Rect{0, 0, o.scrollRect()->width, o.scrollRect()->height}));
    return r;
}

}  // namespace

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    Matrix placement = transformTo(space);
    // transformTo includes this object's own scroll offset; subtreeBounds applies it itself.
    if (scrollRect_) placement = placement * Matrix::translation(scrollRect_->x, scrollRect_->y);
    return subtreeBounds(*this, placement);
}

double DisplayObject::width() const {
    Rect own = getBounds(this);
    return own.width * std::abs(scaleX);
}

double DisplayObject::height() const {
    Rect own = getBounds(this);
    return own.height * std::abs(scaleY);
}

void DisplayObject::setWidth(double w) {
    Rect own = getBounds(this);
    // Empty bounds leave the scale alone and avoid dividing by zero. Bounds 50 wide set to 100
    // give scaleX 2.
    if (own.width > 0) scaleX = w / own.width;
}

void DisplayObject::setHeight(double h) {
    Rect own = getBounds(this);
    if (own.height > 0) scaleY = h / own.height;
}

}  // namespace rt

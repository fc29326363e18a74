#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/display/EventDispatcher.hpp"
#include "runtime/geom/Matrix.hpp"
#include "runtime/geom/Rect.hpp"

namespace rt {

class Container;
class Stage;
class Canvas;
class RenderContext;

// A node of the display tree. Objects are held by shared_ptr; a parent owns
// its children, and owners (screens, widgets) keep their own references.
class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject() = default;
    ~DisplayObject() override;

    // Placement in the parent: translate(x, y) · rotate(rotation) · scale(scaleX, scaleY),
    // rotation in degrees, clockwise on the screen. rotationY (degrees) turns the
    // object about its own vertical axis, drawn in perspective about the stage's
    // projection centre.
    double x = 0;
    double y = 0;
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
    double rotationY = 0;
    double alpha = 1;  // multiplied down the tree
    bool visible = true;
    std::string name;
    // Whether this object can be the target of pointer and touch events. When
    // false, the pointer passes through to whatever lies beneath.
    bool pointerEnabled = true;

    Container* parent() const { return parent_; }
    // The stage this object is on, or null when it is not on the display.
    Stage* stage() const;
    void removeFromParent();

    // Only the part inside the mask's bounds (on the stage) is drawn and hit.
    // The mask object itself is not drawn while it masks. A mask that is a
    // single filled circle (Shape::circle) clips to that circle.
    void setMask(std::shared_ptr<DisplayObject> mask);
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    bool isMasking() const { return maskingCount_ > 0; }

    // Content is shown shifted by (-r.x, -r.y) and clipped to (0, 0, r.width, r.height).
    void setScrollRect(std::optional<Rect> r) { scrollRect_ = r; }
    const std::optional<Rect>& scrollRect() const { return scrollRect_; }

    // This object's transform into its parent (rotationY is not part of it).
    Matrix localMatrix() const;
    // This object's transform into stage coordinates (rotationY not included).
    Matrix concatenatedMatrix() const;
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;
    // The transform from this object's coordinates into `space`'s; null means the stage.
    Matrix transformTo(const DisplayObject* space) const;

    // Bounds of this object and all visible descendants, in the coordinates of
    // `space` (null: stage coordinates; this: own coordinates). Empty when nothing is drawn.
    Rect getBounds(const DisplayObject* space) const;
    // Size in the parent's coordinates; setting them changes the scale.
    double width() const;
    double height() const;
    void setWidth(double w);
    void setHeight(double h);

    // --- Hooks for the kinds of display object ---
    // Bounds of the object's own drawing in its own coordinates (children not included).
    virtual Rect contentBounds() const { return {}; }
    // Whether the object's own drawing covers the point (own coordinates).
    virtual bool hitContent(Point local) const { return contentBounds().contains(local); }
    // Whether the object can itself be a pointer target (containers, text fields);
    // hits on other objects go to their parent.
    virtual bool isInteractive() const { return false; }
    virtual Container* asContainer() { return nullptr; }
    virtual const Container* asContainer() const { return nullptr; }
    // Draws the object's own content on the screen.
    virtual void drawContent(RenderContext&) const {}
    // Paints the object's own content as vector art (for rasterising).
    virtual void paintContent(Canvas&) const {}

protected:
    friend class Container;
    Container* parent_ = nullptr;

private:
    std::shared_ptr<DisplayObject> mask_;
    int maskingCount_ = 0;
    std::optional<Rect> scrollRect_;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace rt

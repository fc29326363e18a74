#pragma once

#include <cstdint>
#include <optional>

#include "runtime/geom/Matrix.hpp"

namespace rt {

class BitmapData;
class Renderer;
class Stage;

// The perspective of an object turned about its vertical axis: points of its
// plane are turned, moved into stage coordinates and projected.
struct Projection {
    Matrix planeToParent;  // the turned object's placement without the turn
    Matrix parentToStage;
    double cosA = 1, sinA = 0;  // the turn
    double focalLength = 1;
    Point centre;
    double depthScale = 1;  // stage units per parent unit along the depth

    Point project(Point planePoint) const;
};

// What a display object needs to draw its content on the screen.
class RenderContext {
public:
    RenderContext(Renderer& renderer, const Stage& stage) : renderer_(renderer), stage_(stage) {}

    // From the object's coordinates to the stage (or, under a projection, to the plane).
    Matrix matrix;
    double alpha = 1;
    std::optional<Projection> projection;

    // Draws the bitmap's pixels as the rectangle (0, 0, w, h) of the object's coordinates.
    void drawBitmap(const BitmapData& data, bool smoothing) const;
    // Draws the bitmap with an extra transform from bitmap pixels to object coordinates.
    void drawBitmap(const BitmapData& data, const Matrix& bitmapToObject, bool smoothing) const;
    // Fills a rectangle of the object's coordinates with a colour.
    void fillRect(const Rect& r, uint32_t rgb, double alpha) const;

    Renderer& renderer() const { return renderer_; }
    const Stage& stage() const { return stage_; }

private:
    Renderer& renderer_;
    const Stage& stage_;
};

}  // namespace rt

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/display/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/geom/Point.hpp"
#include "runtime/render/RasterCache.hpp"

namespace rt {

// Filled vector shapes: rectangles, rounded rectangles, circles, ellipses and
// polygons, each with the fill colour in force when it was added. A fill of
// alpha 0 draws nothing but still counts for the bounds.
class Shape : public DisplayObject {
public:
    void clear();
    void beginFill(uint32_t rgb, double alpha = 1);
    void endFill();
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double cornerRadius);
    void drawCircle(double cx, double cy, double r);
    void drawEllipse(double x, double y, double w, double h);
    void drawPolygon(std::vector<Point> points);

    struct Circle {
        double cx, cy, r;
    };
    // The circle, when the shape is exactly one filled circle (used as a circular mask).
    std::optional<Circle> circle() const;

    Rect contentBounds() const override;
    // Whether any of its fills shows (a shape of transparent fills is a hit area).
    bool paints() const;
    bool hitContent(Point local) const override;
    void drawContent(RenderContext& ctx) const override;
    void paintContent(Canvas& canvas) const override;

private:
    enum class Kind { Rect, RoundRect, Ellipse, Polygon };
    struct Item {
        Kind kind;
        Rect box;
        double radius = 0;
        std::vector<Point> points;
        uint32_t rgb;
        double alpha;
    };
    std::vector<Item> items_;
    uint32_t fillRgb_ = 0;
    double fillAlpha_ = 1;
    bool filling_ = false;
    uint64_t version_ = 1;
    // Complex shapes are drawn from a raster made at the scale they are shown at.
    mutable RasterCache cache_;
};

using ShapePtr = std::shared_ptr<Shape>;

}  // namespace rt

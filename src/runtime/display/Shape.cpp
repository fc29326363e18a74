/*
 * Records filled shapes as a list of items and answers bounds, hit tests and painting from that
 * list. beginFill sets the colour that later draw calls copy into their items; a draw call made
 * while no fill is on adds nothing. Each change to the list raises version_, which drawContent
 * hands to the raster cache, so new code that changes items_ has to raise it too. Lists of plain
 * rectangles bypass the cache.
 */
#include "runtime/display/Shape.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/render/Canvas.hpp"
#include "runtime/render/RasterCache.hpp"
#include "runtime/render/RenderContext.hpp"

namespace rt {

void Shape::clear() {
    items_.clear();
    filling_ = false;
    ++version_;
}

void Shape::beginFill(uint32_t rgb, double alpha) {
    // Keeps the low 24 bits, so 0xFF336699 is stored as 0x336699; opacity comes from alpha alone.
    fillRgb_ = rgb & 0xFFFFFF;
    fillAlpha_ = std::clamp(alpha, 0.0, 1.0);
    filling_ = true;
}

void Shape::endFill() { filling_ = false; }

void Shape::drawRect(double x0, double y0, double w, double h) {
    if (!filling_) return;
    items_.push_back({Kind::Rect, {x0, y0, w, h}, 0, {}, fillRgb_, fillAlpha_});
    ++version_;
}

void Shape::drawRoundRect(double x0, double y0, double w, double h, double cornerRadius) {
    if (!filling_) return;
    items_.push_back({Kind::RoundRect, {x0, y0, w, h}, cornerRadius, {}, fillRgb_, fillAlpha_});
    ++version_;
}

void Shape::drawCircle(double cx, double cy, double r) { drawEllipse(cx - r, cy - r, 2 * r, 2 * r); }

void Shape::drawEllipse(double x0, double y0, double w, double h) {
    if (!filling_) return;
    items_.push_back({Kind::Ellipse, {x0, y0, w, h}, 0, {}, fillRgb_, fillAlpha_});
    ++version_;
}

void Shape::drawPolygon(std::vector<Point> points) {
    if (!filling_ || points.size() < 3) return;
    // The box starts at the first point and grows to hold the rest: (2,5), (8,1), (4,9) give x 2,
    // y 1, width 6, height 8.
    double l = points[0].x, t = points[0].y, r = l, b = t;
    for (const Point& p : points) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    items_.push_back({Kind::Polygon, {l, t, r - l, b - t}, 0, std::move(points), fillRgb_, fillAlpha_});
    ++version_;
}

std::optional<Shape::Circle> Shape::circle() const {
    // Exact comparison works because drawCircle passes the same 2 * r for both sides: centre
    // (10,10) with r 5 is stored as box (5,5,10,10) and read back as that circle.
    if (items_.size() != 1 || items_[0].kind != Kind::Ellipse || items_[0].box.width != items_[0].box.height)
        return std::nullopt;
    const Rect& b = items_[0].box;
    return Circle{b.x + b.width / 2, b.y + b.height / 2, b.width / 2};
}

Rect Shape::contentBounds() const {
    Rect r;
    for (const Item& it : items_) r = r.united(it.box);
    return r;
}

bool Shape::paints() const {
    for (const Item& it : items_)
        if (it.alpha > 0) return true;
    return false;
}

bool Shape::hitContent(Point p) const {
    for (const Item& it : items_) {
        // The box test drops empty boxes, so rx and ry are above 0 when divided by. Rounded
        // rectangles and polygons count as hit anywhere in their box.
        if (!it.box.contains(p)) continue;
        if (it.kind != Kind::Ellipse) return true;
        double rx = it.box.width / 2, ry = it.box.height / 2;
        double dx = (p.x - it.box.x - rx) / rx, dy = (p.y - it.box.y - ry) / ry;
        if (dx * dx + dy * dy <= 1) return true;
    }
    return false;
}

namespace {

void pathFor(cairo_t* cr, const Rect& b, double radius, int kind, const std::vector<Point>& points) {
    // The numbers follow the order of Shape::Kind, which is private and arrives as an int;
    // reordering the enum means changing these cases.
    switch (kind) {
        case 0: cairo_rectangle(cr, b.x, b.y, b.width, b.height); break;
        case 1: {
            // Limits the radius to half the shorter side so that the corner arcs do not overlap:
            // 100 by 20 with radius 30 gets 10.
            double r = std::min({radius, b.width / 2, b.height / 2});
            cairo_new_sub_path(cr);
            cairo_arc(cr, b.x + b.width - r, b.y + r, r, -std::numbers::pi / 2, 0);
            cairo_arc(cr, b.x + b.width - r, b.y + b.height - r, r, 0, std::numbers::pi / 2);
            cairo_arc(cr, b.x + r, b.y + b.height - r, r, std::numbers::pi / 2, std::numbers::pi);
            cairo_arc(cr, b.x + r, b.y + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
            cairo_close_path(cr);
            break;
        }
        case 2:
            // A zero scale would put the cairo context into an error state, so an empty ellipse
            // adds no path.
            if (b.width <= 0 || b.height <= 0) return;
            cairo_save(cr);
            cairo_translate(cr, b.x + b.width / 2, b.y + b.height / 2);
            cairo_scale(cr, b.width / 2, b.height / 2);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_restore(cr);
            break;
        default:
            // drawPolygon refuses fewer than three points, so points[0] exists here.
            cairo_move_to(cr, points[0].x, points[0].y);
            for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x, points[i].y);
            cairo_close_path(cr);
    }
}

}  // namespace

void Shape::paintContent(Canvas& canvas) const {
    cairo_t* cr = canvas.cairo();
    for (const Item& it : items_) {
        if (it.alpha <= 0) continue;
        cairo_set_source_rgba(cr, ((it.rgb >> 16) & 255) / 255.0, ((it.rgb >> 8) & 255) / 255.0, (it.rgb & 255) / 255.0,
                              it.alpha);
        pathFor(cr, it.box, it.radius, static_cast<int>(it.kind), it.points);
        cairo_fill(cr);
    }
}

void Shape::drawContent(RenderContext& ctx) const {
    // Also true for an empty list, which then draws nothing.
    bool onlyRects = std::all_of(items_.begin(), items_.end(), [](const Item& it) { return it.kind == Kind::Rect; });
    if (onlyRects) {
        for (const Item& it : items_)
            if (it.alpha > 0) ctx.fillRect(it.box, it.rgb, it.alpha);
        return;
    }
    // Drawn from a raster made at the scale the shape is shown at.
    cache_.draw(ctx, *this, contentBounds(), version_);
}

}  // namespace rt

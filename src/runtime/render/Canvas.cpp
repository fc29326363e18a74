/*
 * Paints with Cairo straight into the target bitmap's own pixel memory, so the bitmap must outlive
 * the canvas, whose destructor finishes the drawing and marks the bitmap changed.
 */
#include "runtime/render/Canvas.hpp"

#include <cairo.h>

#include "runtime/display/BitmapData.hpp"

namespace rt {

Canvas::Canvas(BitmapData& target) : target_(target) {
    surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels()),
                                                   CAIRO_FORMAT_ARGB32, target.width(), target.height(),
                                                   target.strideBytes());
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    // Pending drawing must reach the pixels before the bitmap is marked changed.
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
    target_.markChanged();
}

void Canvas::setMatrix(const Matrix& m) {
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr_, &cm);
}

Matrix Canvas::matrix() const {
    cairo_matrix_t cm;
    cairo_get_matrix(cr_, &cm);
    return {cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0};
}

void Canvas::beginGroup() { cairo_push_group(cr_); }

void Canvas::endGroup(double alpha) {
    // The group is blended as one picture, so overlapping shapes inside it do not show through
    // each other at alpha 0.5.
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, alpha);
}

void Canvas::save() { cairo_save(cr_); }

void Canvas::restore() { cairo_restore(cr_); }

void Canvas::clipRect(const Rect& r) {
    // Narrows the clip already set; only restore() widens it again.
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_clip(cr_);
}

}  // namespace rt

/*
 * Shows a BitmapData as a leaf of the display tree, drawing nothing and having empty bounds while
 * no data is set.
 */
#include "runtime/display/Bitmap.hpp"

#include <cairo.h>

#include "runtime/render/Canvas.hpp"
#include "runtime/render/RenderContext.hpp"

namespace rt {

Bitmap::Bitmap(BitmapDataPtr data, bool smooth) : smoothing(smooth), data_(std::move(data)) {}

Rect Bitmap::contentBounds() const {
    if (!data_) return {};
    return {0, 0, static_cast<double>(data_->width()), static_cast<double>(data_->height())};
}

void Bitmap::drawContent(RenderContext& ctx) const {
    if (data_) ctx.drawBitmap(*data_, smoothing);
}

// The smoothing flag is not used here; this path asks cairo for its good filter.
void Bitmap::paintContent(Canvas& canvas) const {
    if (!data_) return;
    cairo_t* cr = canvas.cairo();
    // The surface borrows the pixels without copying them; the const_cast is there because cairo
    // takes a mutable pointer.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(data_->pixels())), CAIRO_FORMAT_ARGB32, data_->width(),
        data_->height(), data_->strideBytes());
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_surface_destroy(s);
}

}  // namespace rt

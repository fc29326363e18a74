#pragma once

#include "runtime/geom/Matrix.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace rt {

class BitmapData;

// Vector painting into a BitmapData, for rasterising. Wraps a Cairo context
// whose current transform maps the painted object's coordinates to pixels.
// Platform code only: the game reaches it through Raster.
class Canvas {
public:
    explicit Canvas(BitmapData& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cairo() const { return cr_; }
    // Replaces the current transform.
    void setMatrix(const Matrix& m);
    Matrix matrix() const;
    // Opacity applied to what is painted until the matching endGroup().
    void beginGroup();
    void endGroup(double alpha);
    void save();
    void restore();
    void clipRect(const Rect& r);  // in the current coordinates

private:
    cairo_t* cr_;
    cairo_surface_t* surface_;
    BitmapData& target_;
};

}  // namespace rt

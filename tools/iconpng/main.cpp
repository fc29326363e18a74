// iconpng SVG SIZE PNG: draws the SVG's whole viewport into a SIZE x SIZE PNG.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Checks its three arguments, loads the SVG with librsvg, renders it onto a cairo ARGB surface and
// writes that surface out. Messages go to stderr; the exit code is 2 for bad arguments, 1 when
// loading, drawing or writing fails, and 0 on success.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: iconpng SVG SIZE PNG\n");
        return 2;
    }
    const std::string svg = argv[1];
    const int size = std::atoi(argv[2]);
    const std::string png = argv[3];
    // atoi gives 0 for a word such as abc, so the lower bound turns away non-numbers as well.
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "iconpng: SIZE must be 1 to 4096, not %s\n", argv[2]);
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
    if (!handle) {
        std::fprintf(stderr, "iconpng: %s: %s\n", svg.c_str(), error ? error->message : "cannot be read");
        if (error) g_error_free(error);
        return 1;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    // From here a failure sets status instead of returning, so the surface and handle are still
    // released below.
    int status = 0;
    if (!drawn) {
        std::fprintf(stderr, "iconpng: %s: %s\n", svg.c_str(), error ? error->message : "cannot be drawn");
        if (error) g_error_free(error);
        status = 1;
    } else if (cairo_surface_write_to_png(surface, png.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "iconpng: cannot write %s\n", png.c_str());
        status = 1;
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return status;
}

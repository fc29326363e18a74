#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Container.hpp"
#include "runtime/geom/Point.hpp"

namespace zandrel::e2e {

class Harness;

// Where a page puts things: design coordinates of the 960 x 640 area,
// centred on the screen and scaled by scaleFactor, as the screens place them.
struct GalleryLayout {
    double scale = 1;        // GlobalUtil's scaleFactor
    double left = 0, top = 0;  // where the design area's (0, 0) lies on the screen
    int width = 960, height = 640;  // the screen in pixels

    rt::Point at(double x, double y) const { return {left + x * scale, top + y * scale}; }
};

// One moment of a page to photograph: what the harness does first (press,
// type, ...), then the picture is taken under `label`.
struct GalleryShot {
    std::string label;
    std::function<void(Harness&)> action;
};

// A page of the gallery: builds its widgets on the screen's container and
// names the moments worth a picture, in order.
class GalleryPage {
public:
    virtual ~GalleryPage() = default;
    virtual void build(rt::Container& root, const GalleryLayout& layout) = 0;
    virtual std::vector<GalleryShot> shots() = 0;
    // Frees the page's widgets through their own remove.
    virtual void remove() = 0;
};

// The pages by name, registered from their own files:
//   static GalleryPages::Registrar buttons("buttons", [] { return std::make_unique<ButtonsPage>(); });
class GalleryPages {
public:
    using Factory = std::function<std::unique_ptr<GalleryPage>()>;

    struct Registrar {
        Registrar(const std::string& name, Factory factory) { pages()[name] = std::move(factory); }
    };

    static std::vector<std::string> names();
    static std::unique_ptr<GalleryPage> make(const std::string& name);

private:
    static std::map<std::string, Factory>& pages();
};

}  // namespace zandrel::e2e

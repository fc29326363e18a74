#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GalleryPages.hpp"
#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"

namespace zandrel::e2e {

// Small helpers the gallery pages share.
class GalleryKit {
public:
    // Every frame of the art, rasterised at `scale`.
    static std::vector<BitmapSequenceItemPtr> frames(const std::string& art, double scale);
    // A small dark caption centred at a design point (what the gallery says, not the game).
    static void caption(rt::Container& root, const GalleryLayout& layout, const std::string& text, double x, double y);
    // A shadowed game label (a localisation id or literal) centred at a design point.
    static void label(rt::Container& root, const GalleryLayout& layout, const DisplayableText& text, double x,
                      double y, double size = 24);
    // Places a display object at a design point.
    static void place(rt::DisplayObject& object, const GalleryLayout& layout, double x, double y);
};

}  // namespace zandrel::e2e

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

class PictureBitmap;

// An album's front: the border square, the cover picture over it, and the
// title with its shadow across the lower part. Set the border before the
// title: the title is fitted to the border's width.
class AlbumCover : public rt::Container {
public:
    // Design units: the text size, the cover picture's point above the
    // origin, the title's middle below it, the shadow's offset; the title's
    // widest as a share of the border's width.
    static constexpr double TITLE_SIZE = 40, COVER_ABOVE = 30, TITLE_BELOW = 150, SHADOW_OFFSET = 2, TITLE_FIT = 0.95;

    // scale: what the design distances and the text size are multiplied by.
    explicit AlbumCover(double scale);
    ~AlbumCover() override;

    // A cover at the interface scale, shown `shrink` times its size, named
    // and put on `parent` at (x, y) design units.
    static std::shared_ptr<AlbumCover> addTo(rt::Container& parent, const char* name, double x, double y,
                                             double shrink);

    void updateCover(const BitmapSequenceItemPtr& picture);
    void updateBorder(const BitmapSequenceItemPtr& picture);
    void updateTitleText(const std::string& text);
    void updateTitleColor(uint32_t rgb);
    void updateShadowColor(uint32_t rgb);
    // Detaches the cover and lets its pictures go.
    void remove();

    const std::shared_ptr<rt::TextField>& title() const { return _title; }
    const std::shared_ptr<rt::TextField>& shadow() const { return _shadow; }
    const BitmapSequenceItemPtr& coverPicture() const { return _coverItem; }
    const BitmapSequenceItemPtr& borderPicture() const { return _borderItem; }

private:
    double _scale;
    std::shared_ptr<PictureBitmap> _borderBitmap;
    std::shared_ptr<PictureBitmap> _coverBitmap;
    BitmapSequenceItemPtr _coverItem;
    BitmapSequenceItemPtr _borderItem;
    std::shared_ptr<rt::TextField> _shadow;
    std::shared_ptr<rt::TextField> _title;
};

using AlbumCoverPtr = std::shared_ptr<AlbumCover>;

}  // namespace zandrel

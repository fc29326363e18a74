#pragma once

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Bitmap.hpp"

namespace zandrel {

// A bitmap that shows a rasterised picture with the art's registration point
// on its parent's origin.
class PictureBitmap : public rt::Bitmap {
public:
    explicit PictureBitmap(const BitmapSequenceItemPtr& item = nullptr) { show(item); }

    // Shows `item` (nothing for null) placed by its registration point.
    void show(const BitmapSequenceItemPtr& item) {
        setBitmapData(item ? item->bitmapData : nullptr);
        x = item ? -item->xOrigin : 0;
        y = item ? -item->yOrigin : 0;
    }
};

}  // namespace zandrel

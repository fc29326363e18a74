#pragma once

#include "runtime/display/BitmapData.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace rt {

// Shows a BitmapData with its top-left corner on the object's origin.
class Bitmap : public DisplayObject {
public:
    explicit Bitmap(BitmapDataPtr data = nullptr, bool smoothing = false);

    const BitmapDataPtr& bitmapData() const { return data_; }
    void setBitmapData(BitmapDataPtr data) { data_ = std::move(data); }
    bool smoothing;

    Rect contentBounds() const override;
    void drawContent(RenderContext& ctx) const override;
    void paintContent(Canvas& canvas) const override;

private:
    BitmapDataPtr data_;
};

using BitmapPtr = std::shared_ptr<Bitmap>;

}  // namespace rt

#pragma once

#include <memory>
#include <string>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"

namespace zandrel {

class PictureBitmap;

// One row of a drag-and-drop list: a background picture with a one-line label
// (the translation of the title) centred on it. The row's origin is the
// picture's registration point.
class SwapListItem : public rt::Container {
public:
    SwapListItem(BitmapSequenceItemPtr background, std::string title, int id);

    // Stops its glide and takes the row, its picture and its label off the display.
    void remove();

    // The row's height in pixels (its picture's).
    double itemHeight() const;
    const std::shared_ptr<rt::TextField>& label() const { return _textDisplay; }

    std::string title;  // a localisation id or a literal
    int id;             // the owner's key

private:
    std::shared_ptr<PictureBitmap> _bitmap;
    std::shared_ptr<rt::TextField> _textDisplay;
    BitmapSequenceItemPtr _picture;
};

using SwapListItemPtr = std::shared_ptr<SwapListItem>;

}  // namespace zandrel

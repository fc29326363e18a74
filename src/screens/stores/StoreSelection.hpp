#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "screens/misc/ClickableObject.hpp"

namespace zandrel {

class PictureBitmap;

// One tile of the store window: the shared tile background (what takes the
// tap), the entry's picture on it, and below it the shared name plate with
// the entry's name.
class StoreSelection : public ClickableObject {
public:
    // A tile is named this followed by its tag.
    static constexpr const char* NAME_PREFIX = "storeTile";

    StoreSelection(BitmapSequenceItemPtr background, BitmapSequenceItemPtr namePlate, Callback callback);

    // name: each piece translated when it is a localisation id, kept otherwise.
    void changeContent(const BitmapSequenceItemPtr& picture, const std::vector<std::string>& name, int tag = 0);
    void remove() override;

    // The size of background and plate together, measured about the origin.
    double tileWidth() const { return _width; }
    double tileHeight() const { return _height; }
    const std::shared_ptr<rt::TextField>& nameText() const { return _name; }
    double plateWidth() const { return _plateWidth; }

private:
    std::shared_ptr<PictureBitmap> _picture;
    std::shared_ptr<PictureBitmap> _plate;
    std::shared_ptr<rt::TextField> _name;
    double _plateTop = 0;
    double _plateWidth = 0;
    double _plateHeight = 0;
    double _width = 0;
    double _height = 0;
};

using StoreSelectionPtr = std::shared_ptr<StoreSelection>;

}  // namespace zandrel

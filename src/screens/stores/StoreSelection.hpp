#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "runtime/geom/Rect.hpp"
#include "screens/misc/ClickableObject.hpp"

namespace zandrel {

class PictureBitmap;

// One tile of the store window: the shared tile background (what takes the
// tap), the entry's picture on it, and below it the shared name plate with
// the entry's name on the plate's label.
class StoreSelection : public ClickableObject {
public:
    // A tile is named this followed by its tag.
    static constexpr const char* NAME_PREFIX = "storeTile";

    // The name's size, in parts of the label's height: where a name starts,
    // and the least it is shrunk to before it takes two lines.
    static constexpr double NAME_SIZE = 0.45;
    static constexpr double NAME_FLOOR = 0.3;

    // label: the plate's flat middle, where the name stays, in the plate's
    // pixels about its registration point; empty: the whole plate.
    StoreSelection(BitmapSequenceItemPtr background, BitmapSequenceItemPtr namePlate, rt::Rect label,
                   Callback callback);

    // name: each piece translated when it is a localisation id, kept otherwise.
    void changeContent(const BitmapSequenceItemPtr& picture, const std::vector<std::string>& name, int tag = 0);
    void remove() override;

    // The size of background and plate together, measured about the origin.
    double tileWidth() const { return _width; }
    double tileHeight() const { return _height; }
    const std::shared_ptr<rt::TextField>& nameText() const { return _name; }
    double plateWidth() const { return _plateWidth; }
    // The label in the tile's coordinates.
    rt::Rect nameArea() const { return _label; }

private:
    void fitName(const std::string& text);

    std::shared_ptr<PictureBitmap> _picture;
    std::shared_ptr<PictureBitmap> _plate;
    std::shared_ptr<rt::TextField> _name;
    rt::Rect _label;
    double _plateWidth = 0;
    double _width = 0;
    double _height = 0;
};

using StoreSelectionPtr = std::shared_ptr<StoreSelection>;

}  // namespace zandrel

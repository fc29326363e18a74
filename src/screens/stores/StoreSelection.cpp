#include "screens/stores/StoreSelection.hpp"

#include <algorithm>
#include <string>

#include "quorvengine/Localization.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {
// How far the name's ink keeps inside the label, in parts of the label's
// height: clear of its rounded ends, and of its outline above and below.
constexpr double END_MARGIN = 0.25;
constexpr double EDGE_MARGIN = 0.08;
// Two lines are tried at wrap widths from half the one line's width up, in
// these steps of it, for the most even break.
constexpr double WRAP_STEP = 0.05;
constexpr int WRAP_TRIES = 10;
}  // namespace

StoreSelection::StoreSelection(BitmapSequenceItemPtr background, BitmapSequenceItemPtr namePlate, rt::Rect label,
                               Callback callback)
    : ClickableObject(background, std::move(callback)) {
    const double bgHeight = background ? background->bitmapData->height() : 0;
    const double bgWidth = background ? background->bitmapData->width() : 0;
    const double bgBottom = background ? bgHeight - background->yOrigin : 0;
    _picture = std::make_shared<PictureBitmap>();
    addChild(_picture);
    _plate = std::make_shared<PictureBitmap>(namePlate);
    _plate->y += bgBottom;
    addChild(_plate);
    _plateWidth = namePlate ? namePlate->bitmapData->width() : 0;
    const double plateHeight = namePlate ? namePlate->bitmapData->height() : 0;
    if (label.isEmpty() && namePlate)
        label = {-static_cast<double>(namePlate->xOrigin), -static_cast<double>(namePlate->yOrigin), _plateWidth,
                 plateHeight};
    _label = {label.x, _plate->y + label.y, label.width, label.height};
    _name = TextDisplay::getTLFTextField(NAME_SIZE * _label.height, 0x000000);
    _name->pointerEnabled = false;
    addChild(_name);
    _width = std::max(bgWidth, _plateWidth);
    const double top = background ? -background->yOrigin : 0;
    const double plateBottom = namePlate ? _plate->y + plateHeight - namePlate->yOrigin : 0;
    _height = std::max(bgBottom, plateBottom) - top;
}

void StoreSelection::changeContent(const BitmapSequenceItemPtr& picture, const std::vector<std::string>& name,
                                   int tag_) {
    tag = tag_;
    this->name = NAME_PREFIX + std::to_string(tag_);
    _picture->show(picture);
    fitName(Localization::getTranslation(DisplayableText(name)));
}

// At its size on one line, shrunk to the label's room; a name that would
// shrink below the floor takes two lines, as evenly broken as the words
// allow, shrunk to the room as well.
void StoreSelection::fitName(const std::string& text) {
    const double roomWidth = _label.width - 2 * END_MARGIN * _label.height;
    const double roomHeight = _label.height - 2 * EDGE_MARGIN * _label.height;
    const double size = NAME_SIZE * _label.height;
    auto shrink = [&] {
        const rt::Rect ink = _name->textBounds();
        if (ink.isEmpty()) return 1.0;
        return std::min({1.0, roomWidth / ink.width, roomHeight / ink.height});
    };
    _name->scaleX = _name->scaleY = 1;
    _name->setMultiline(false);
    _name->setWordWrap(false);
    _name->setText(text);
    double k = shrink();
    if (k * size < NAME_FLOOR * _label.height) {
        const double oneLine = _name->textWidth();
        _name->setMultiline(true);
        _name->setWordWrap(true);
        for (int i = 0; i <= WRAP_TRIES; ++i) {
            _name->setFieldWidth(oneLine * (0.5 + WRAP_STEP * i));
            if (_name->numLines() <= 2) break;
        }
        k = shrink();
    }
    _name->scaleX = _name->scaleY = k;
    // Lines centred on the label, so that names with and without descenders
    // share a baseline, moved only as far as keeps the ink in the room.
    const rt::Rect ink = _name->textBounds();
    const double middle = _label.y + _label.height / 2;
    const double top = middle - roomHeight / 2 - ink.y * k;
    const double bottom = middle + roomHeight / 2 - ink.bottom() * k;
    _name->x = _label.x + _label.width / 2 - (ink.x + ink.width / 2) * k;
    _name->y = std::clamp(middle - _name->textHeight() * k / 2, top, bottom);
}

// Final, unlike StoreWindow::clearWindow, which detaches a tile and keeps it for refilling.
void StoreSelection::remove() {
    _picture->show(nullptr);
    _plate->show(nullptr);
    ClickableObject::remove();
}

}  // namespace zandrel

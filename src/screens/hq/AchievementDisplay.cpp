/*
 * Lays out one card around its centre, with the picture above, the name in the middle and the
 * description below. The constructor takes the card's size from the background and builds empty
 * pieces; changeContent() then refills the same pieces for each entry, so it has to undo what the
 * last entry left behind.
 */
#include "screens/hq/AchievementDisplay.hpp"

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {
constexpr double PICTURE_ABOVE = 10;
constexpr double DESCRIPTION_BELOW = 0.2;  // of the card's height
}  // namespace

AchievementDisplay::AchievementDisplay(const BitmapSequenceItemPtr& background) {
    const double s = GlobalUtil::instance().scaleFactor;
    _width = background->bitmapData->width();
    _height = background->bitmapData->height();
    _targetWidth = TEXT_WIDTH * _width;
    addChild(std::make_shared<PictureBitmap>(background));
    _display = std::make_shared<PictureBitmap>();
    addChild(_display);
    _name = TextDisplay::getTLFTextField(NAME_SIZE * s, 0x000000);
    _description = TextDisplay::getTLFTextField(DESCRIPTION_SIZE * s, 0x000000, rt::AutoSize::Center, true, _targetWidth);
    for (const auto& field : {_name, _description}) {
        field->pointerEnabled = false;
        addChild(field);
    }
}

void AchievementDisplay::changeContent(const BitmapSequenceItemPtr& picture, const std::string& name,
                                       const std::string& description, int id) {
    const double s = GlobalUtil::instance().scaleFactor;
    _display->show(picture);
    // The trophies' registration point is their middle: the picture's bottom
    // edge, not that point, stands 10 units above the centre, clear of the name.
    if (picture) _display->y = -PICTURE_ABOVE * s - picture->bitmapData->height();

    _name->setText(Localization::getTranslation(name));
    // Back to full size before measuring, or a short name would keep the shrinking of a long one
    // before it.
    _name->scaleX = _name->scaleY = 1;
    if (_name->width() > _targetWidth) _name->scaleX = _name->scaleY = _targetWidth / _name->fieldWidth();
    _name->x = -_name->width() / 2;
    _name->y = 0;

    _description->setText(Localization::getTranslation(description));
    // The description wraps at the target width instead of shrinking, so its left edge is fixed.
    // Its middle stands 0.2 of the height below the centre: 80 on a card 400 high.
    _description->x = -_targetWidth / 2;
    _description->y = DESCRIPTION_BELOW * _height - _description->height() / 2;
    _id = id;
}

// The children go too, so the card cannot be filled visibly again.
void AchievementDisplay::remove() {
    _display->show(nullptr);
    removeFromParent();
    removeChildren();
}

}  // namespace zandrel

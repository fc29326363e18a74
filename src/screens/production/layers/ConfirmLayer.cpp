/*
 * Lays out the wizard's closing page, with the cover and the price line at the left and the song
 * list at the right. The constructor builds the parts with a price of $0 only; the real content
 * reaches them through the public members.
 */
#include "screens/production/layers/ConfirmLayer.hpp"
#include "screens/SharedText.hpp"

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {

// Design units from the wizard's middle: the cover (drawn smaller) with the
// price line under it at the left, the songs at the right.
constexpr struct {
    double coverX = -220, coverY = -50, coverScale = 0.8, listX = 220, listY = -30, costY = 172, costSize = 30;
} PLACES;

}  // namespace

ConfirmLayer::ConfirmLayer() {
    const double sf = GlobalUtil::instance().scaleFactor;
    albumCover = AlbumCover::addTo(*this, "confirmCover", PLACES.coverX, PLACES.coverY, PLACES.coverScale);
    selectList = std::make_shared<SwapListMenu>(
        BitmapSequenceConverter::artPicture("SelectListBack", sf, sf),
        NAME_LIST, 8 * sf);
    selectList->name = NAME_LIST;
    selectList->x = PLACES.listX * sf;
    selectList->y = PLACES.listY * sf;
    // The list is only for reading here, so it takes no input.
    selectList->disable();
    addChild(selectList);

    costDisplay = TextDisplay::getTLFTextField(PLACES.costSize * sf, 0x2B2140);
    costDisplay->name = NAME_COST;
    costDisplay->setText(Localization::getTranslation(SharedText::COST) + " $0");
    costDisplay->x = PLACES.coverX * sf - costDisplay->width() / 2;
    costDisplay->y = PLACES.costY * sf;
    addChild(costDisplay);
}

ConfirmLayer::~ConfirmLayer() = default;

void ConfirmLayer::remove() {
    albumCover->remove();
    selectList->remove();
    removeFromParent();
}

}  // namespace zandrel

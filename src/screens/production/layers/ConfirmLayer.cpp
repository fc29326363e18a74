#include "screens/production/layers/ConfirmLayer.hpp"

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

ConfirmLayer::ConfirmLayer() {
    const double sf = GlobalUtil::instance().scaleFactor;
    albumCover = std::make_shared<AlbumCover>(sf);
    albumCover->name = "confirmCover";
    albumCover->x = COVER_X * sf;
    albumCover->y = COVER_Y * sf;
    albumCover->scaleX = albumCover->scaleY = COVER_SCALE;
    addChild(albumCover);

    selectList = std::make_shared<SwapListMenu>(
        BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*rt::ArtLibrary::load(ART_LIST), sf, sf), NAME_LIST,
        8 * sf);
    selectList->name = NAME_LIST;
    selectList->x = LIST_X * sf;
    selectList->y = LIST_Y * sf;
    selectList->disable();
    addChild(selectList);

    costDisplay = TextDisplay::getTLFTextField(COST_SIZE * sf, COST_RGB);
    costDisplay->name = NAME_COST;
    costDisplay->setText(Localization::getTranslation(LOC_COST) + " $0");
    costDisplay->x = COVER_X * sf - costDisplay->width() / 2;
    costDisplay->y = COST_Y * sf;
    addChild(costDisplay);
}

ConfirmLayer::~ConfirmLayer() = default;

void ConfirmLayer::remove() {
    albumCover->remove();
    selectList->remove();
    removeFromParent();
}

}  // namespace zandrel

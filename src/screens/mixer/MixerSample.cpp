/*
 * Makes a timeline block whose look is a single flattened picture, kept in a static cache by sound
 * id. The constructor looks up the sound, takes the cached picture or has draw compose box, icon
 * and name, and wraps it in a bitmap of its own. The icon clip is static too, so draw borrows it
 * and gives it back.
 */
#include "screens/mixer/MixerSample.hpp"

#include <algorithm>
#include <stdexcept>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/display/Shape.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

std::map<int, BitmapSequenceItemPtr> MixerSample::_imageCache;
std::shared_ptr<rt::Clip> MixerSample::_instList;

MixerSample::MixerSample(double beatWidth, double height, int sound, const std::string& name) : soundID(sound) {
    const SoundData* data = SoundReference::instance().getSoundDataByID(sound);
    if (!data || data->instrumentID < 0) throw std::out_of_range("no loop has the sound id " + std::to_string(sound));
    instID = data->instrumentID;
    auto& cached = _imageCache[sound];
    // The key is the sound alone: beat width, height and name count only for the first block, so a
    // change of size or language needs cleanUp before new blocks are made.
    if (!cached) cached = draw(beatWidth, height, data->length, instID, name);
    _picture = cached;
    _bitmap = std::make_shared<PictureBitmap>(_picture);
    addChild(_bitmap);
}

MixerSample::~MixerSample() = default;

BitmapSequenceItemPtr MixerSample::draw(double beatWidth, double height, int length, int inst, const std::string& name) {
    const double s = GlobalUtil::instance().scaleFactor;
    // At 40 pixels a beat, a loop of 2000 ms is 160 pixels long.
    const double width = beatWidth * length / 500.0;
    const double corner = 15 * s, outline = 1 * s;
    rt::Container drawing;
    auto box = std::make_shared<rt::Shape>();
    box->beginFill(INK_COLOUR, 0.7);
    box->drawRoundRect(0, 0, width, height, corner);
    box->beginFill(BOX_COLOUR, 0.7);
    box->drawRoundRect(outline, outline, std::max(0.0, width - 2 * outline), std::max(0.0, height - 2 * outline),
                       std::max(0.0, corner - outline));
    box->endFill();
    drawing.addChild(box);

    if (!_instList) _instList = rt::ArtLibrary::load(ART_ICONS);
    // Clip frames count from 1, instrument ids from 0.
    _instList->gotoAndStop(inst + 1);
    const rt::Rect ib = _instList->getBounds(_instList.get());
    double iconRight = 0;
    if (ib.width > 0 && ib.height > 0) {
        // The icon fits a square as high as the block: 100 by 50 in a height of 40 gives k = 0.4,
        // hence 40 by 20.
        const double k = std::min(height / ib.width, height / ib.height);
        _instList->scaleX = _instList->scaleY = k;
        _instList->x = -ib.x * k;
        _instList->y = -ib.y * k;
        drawing.addChild(_instList);
        iconRight = ib.width * k;
    }

    // The name keeps to the box right of the icon, which it would otherwise
    // run under; a block too short for both lets the name use the whole box.
    const double room = width - iconRight > 0.5 * width ? width - iconRight : width;
    // A box of 160 with an icon of 40 leaves room 120, starting at 40. A box of 60 would leave 20,
    // less than half, so the name gets all 60 from 0.
    const double from = width - room;
    auto text = TextDisplay::layOut(DisplayableText(name), 0.5 * height, INK_COLOUR, true);
    const rt::Rect tb = text->getBounds(text.get());
    // Long names shrink to 95 % of the room; short ones are not enlarged.
    if (tb.width > 0.95 * room) text->scaleX = text->scaleY = 0.95 * room / tb.width;
    text->x = from + room / 2;
    text->y = height / 2;
    drawing.addChild(text);

    auto picture = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(drawing);
    drawing.removeChildren();  // the icon clip is shared by the next drawing
    return picture;
}

void MixerSample::remove() {
    removeFromParent();
    removeChildren();
    _bitmap.reset();
    _picture.reset();
}

void MixerSample::cleanUp() {
    _imageCache.clear();
    _instList.reset();
}

}  // namespace zandrel

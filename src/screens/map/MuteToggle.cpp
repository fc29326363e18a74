/*
 * A click flips the background-music setting held by SoundUtil, then update reads that setting
 * back to choose the picture, so the picture follows the setting itself and not a count of clicks.
 */
#include "screens/map/MuteToggle.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/PictureBitmap.hpp"

namespace zandrel {

MuteToggle::MuteToggle() {
    const double sf = GlobalUtil::instance().scaleFactor;
    _frames = BitmapSequenceConverter::artFrames(ART, sf, sf);
    _picture = std::make_shared<PictureBitmap>();
    addChild(_picture);
    update();
    _click = addEventListener(rt::EventType::Click, [this](rt::Event&) { onClick(); });
}

void MuteToggle::onClick() {
    if (SoundUtil::muteBGM())
        SoundUtil::bgmOn();
    else
        SoundUtil::bgmOff();
    update();
}

void MuteToggle::update() {
    _showsOff = SoundUtil::muteBGM();
    const size_t frame = _showsOff ? 1 : 0;
    // If the art yields a single frame, index 1 is out of range: the old picture stays, though
    // _showsOff already reads true.
    if (frame < _frames.size()) _picture->show(_frames[frame]);
}

void MuteToggle::remove() {
    _click.disconnect();
    rt::Tween::teardown(*this);
    _picture->show(nullptr);
    _frames.clear();
}

}  // namespace zandrel

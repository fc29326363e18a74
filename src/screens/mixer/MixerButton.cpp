/*
 * A button that plays its sound when clicked and tells its owner when the pointer slides off it.
 * The sound ID lives in the button's tag, where preview reads it at each click, so changeContent
 * switches the sound along with the name and icon.
 */
#include "screens/mixer/MixerButton.hpp"

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

void preview(Button& button) {
    // Silences the previous preview first; an ID without sound data therefore just stops what is
    // playing.
    SoundUtil::stopAllSFX();
    if (const SoundData* sound = SoundReference::instance().getSoundDataByID(button.tag))
        SoundUtil::playSFX(sound->soundClass);
}

}  // namespace

MixerButton::MixerButton(BitmapSequenceItemPtr upState, BitmapSequenceItemPtr downState, BitmapSequenceItemPtr icon,
                         double scale, int soundID, const std::string& name, SampleReturn onSampleReturn)
    : Button(upState, std::move(downState), preview, soundID), _onSampleReturn(std::move(onSampleReturn)) {
    _icon = std::make_shared<PictureBitmap>();
    // Lets presses on the icon count as presses on the button.
    _icon->pointerEnabled = false;
    addChild(_icon);
    const double width = upState && upState->bitmapData ? upState->bitmapData->width() : 0;
    const double left = upState ? -upState->xOrigin : 0;
    // A picture 100 high with yOrigin 40 ends at 60, so at scale 2 the name starts at 62.
    const double bottom = upState && upState->bitmapData ? upState->bitmapData->height() - upState->yOrigin : 0;
    _text = TextDisplay::getTLFTextField(TEXT_SIZE * scale, TEXT_COLOUR, rt::AutoSize::Left, true, 1.4 * width, 0,
                                         rt::TextAlign::Left);
    _text->x = left;
    _text->y = bottom + 1 * scale;
    addChild(_text);
    // Comes last because it fills the text and icon created above.
    changeContent(name, soundID, std::move(icon));
}

void MixerButton::changeContent(const std::string& name, int soundID, BitmapSequenceItemPtr icon) {
    label = Localization::getTranslation(name);
    tag = soundID;
    _text->setText(label);
    _icon->show(icon);
}

void MixerButton::onMouseOut(rt::Event& e) {
    Button::onMouseOut(e);
    // Only a finger sliding off picks the loop up; a release elsewhere does not.
    if (e.type == rt::EventType::PointerOut && _onSampleReturn) _onSampleReturn(*this, {e.stageX, e.stageY});
}

void MixerButton::remove() {
    Button::remove();
    removeChildren();
    // changeContent uses both, so it must not be called after this.
    _icon.reset();
    _text.reset();
    _onSampleReturn = nullptr;
}

}  // namespace zandrel

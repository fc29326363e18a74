/*
 * Draws a label onto a skin, rasterises the result into an up and a down picture, and hands both
 * to the Button base. The public constructors run through render into the private one, so the
 * pictures are ready before the base is built. The skin is only borrowed: its label fields are
 * taken off again after the second shot.
 */
#include "screens/misc/PopUpButton.hpp"

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {
constexpr double LABEL_SIZE = 0.5;       // of the skin's height
constexpr double LABEL_WIDTH = 0.9;      // most of the skin's width the label takes
constexpr double DOWN_SCALE = 1.2;       // the pressed picture, larger
constexpr double UNDERLAY_DX = 1, UNDERLAY_DY = 2;  // design units
}  // namespace

PopUpButton::Pictures PopUpButton::render(rt::Clip& skin, const DisplayableText& label, double scale) {
    // Measured before the fields go on, so the label cannot enlarge the size it is fitted to.
    rt::Rect art = skin.getBounds(&skin);
    double h = art.height, w = art.width;
    std::string text = Localization::getTranslation(label);

    auto makeField = [&](uint32_t colour) {
        auto field = TextDisplay::getTLFTextField(LABEL_SIZE * h, colour, rt::AutoSize::Left, false, 0, 0,
                                                  rt::TextAlign::Center);
        field->setText(text);
        return field;
    };
    auto labelField = makeField(0x000000);
    auto underlay = makeField(0xFFFFFF);

    Pictures out;
    double textWidth = labelField->width();
    // Only ever shrinks: on a skin 200 wide the limit is 180, so a text 240 wide gets 0.75, while
    // one 150 wide keeps 1.
    if (textWidth > LABEL_WIDTH * w && textWidth > 0) out.labelScale = LABEL_WIDTH * w / textWidth;
    for (const auto& field : {labelField, underlay}) {
        field->scaleX = field->scaleY = out.labelScale;
        field->x = -field->width() / 2;
        field->y = -field->height() / 2;
    }
    underlay->x += UNDERLAY_DX;
    underlay->y += UNDERLAY_DY;
    // The underlay goes on first so that the label is drawn over it. Its offset is rasterised with
    // the skin: at scale 2 it comes to 2 and 4 pixels, and to 2.4 and 4.8 in the down picture.
    skin.addChild(underlay);
    skin.addChild(labelField);

    out.up = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(skin, scale, scale);
    labelField->setColor(0xFFFFFF);
    underlay->setColor(0x000000);
    out.down = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(skin, scale * DOWN_SCALE,
                                                                          scale * DOWN_SCALE);
    skin.removeChild(labelField.get());
    skin.removeChild(underlay.get());
    return out;
}

PopUpButton::PopUpButton(Pictures pictures, Callback callback, int tag_)
    : Button(pictures.up, pictures.down, std::move(callback), tag_), _labelScale(pictures.labelScale) {}

PopUpButton::PopUpButton(const rt::ClipPtr& skin, const DisplayableText& label, double scale, Callback callback,
                         int tag_)
    : PopUpButton(render(*skin, label, scale), std::move(callback), tag_) {}

PopUpButton::PopUpButton(const std::string& skin, const DisplayableText& label, double scale, Callback callback,
                         int tag_)
    : PopUpButton(rt::ArtLibrary::load(skin), label, scale, std::move(callback), tag_) {}

}  // namespace zandrel

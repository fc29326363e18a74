/*
 * Draws one item's card and refills the same card whenever another item is to be shown. The
 * constructor builds the texts, the price tag and a button for each option once; changeContent
 * then rewrites and places them and puts on only the buttons the item asks for. Places are
 * measured from the card's centre, largely as shares of the background bitmap's size. A click
 * reports the id last shown together with the button's option, until remove drops the callback.
 */
#include "screens/stores/ItemDisplay.hpp"

#include <string>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/RimmedPlate.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {
// The card's texts: the name under the card's centre, then the lines (cost,
// count owned, description) a gap apart, all within a share of its width.
struct CardText {
    // Sizes and gaps are multiplied by the scale factor where they are used; fit is a share of the
    // card's width and is not.
    double nameSize, lineSize, nameBelowCentre, lineGap, fit;
};
constexpr CardText TEXT{.nameSize = 30, .lineSize = 20, .nameBelowCentre = 10, .lineGap = 5, .fit = 0.9};
// The price tag the cost and owned lines stand on, so that they read as the
// card's price and not as fine print in its corner: beyond their ink by `pad`,
// an ink outline around sun yellow.
struct PriceTag {
    double pad, outline, corner;
    uint32_t fill, ink;
};
constexpr PriceTag TAG{.pad = 4, .outline = 2, .corner = 7, .fill = 0xFFD93D, .ink = 0x2B2140};

void bold(rt::TextField& field, const std::string& text) { field.setStyledText({{.text = text, .bold = true}}); }
}  // namespace

ItemDisplay::ItemDisplay(const BitmapSequenceItemPtr& background, const std::string& buttonArt,
                         ItemCallback callback)
    : _callback(std::move(callback)) {
    const double s = GlobalUtil::instance().scaleFactor;
    // Set before the texts are made, because the description field takes its width from it.
    _width = background->bitmapData->width();
    _height = background->bitmapData->height();
    addChild(std::make_shared<PictureBitmap>(background));
    _picture = std::make_shared<PictureBitmap>();
    addChild(_picture);
    _name = TextDisplay::getTLFTextField(TEXT.nameSize * s, 0x000000);
    _cost = TextDisplay::getTLFTextField(TEXT.lineSize * s, 0x000000, rt::AutoSize::Left, false, 0, 0, rt::TextAlign::Left);
    _owned = TextDisplay::getTLFTextField(TEXT.lineSize * s, 0x000000, rt::AutoSize::Left, false, 0, 0, rt::TextAlign::Left);
    _description = TextDisplay::getTLFTextField(TEXT.lineSize * s, 0x000000, rt::AutoSize::Center, true, TEXT.fit * _width);
    _tag = std::make_shared<rt::Shape>();
    _tag->name = NAME_TAG;
    _tag->pointerEnabled = false;
    // Added ahead of the texts so that it lies behind them.
    addChild(_tag);
    for (const auto& field : {_name, _cost, _owned, _description}) {
        field->pointerEnabled = false;
        addChild(field);
    }
    // The index is the option's value as well as its place in the array. The buttons stay off the
    // card until changeContent adds them.
    for (size_t option = 0; option < _buttons.size(); ++option) {
        _buttons[option] = std::make_shared<PopUpButton>(
            buttonArt, OPTION_LABELS[option], s,
            [this](Button& b) {
                // The id is read at the click, so one handler serves whichever item the card shows
                // by then.
                if (_callback) _callback(_id, b.tag);
            },
            static_cast<int>(option));
        _buttons[option]->name = std::string("option") + OPTION_LABELS[option];
    }
}

void ItemDisplay::changeContent(const BitmapSequenceItemPtr& picture, const std::string& name,
                                const std::string& description, int cost, int id, const std::vector<int>& options,
                                int owned) {
    const double s = GlobalUtil::instance().scaleFactor;
    // Every button comes off first, or one the previous item offered and this one does not would
    // stay visible and live.
    for (const auto& button : _buttons) {
        button->removeFromParent();
        button->deactivate();
    }
    _picture->show(picture);
    if (picture) {
        // Registration point on the centre line; the picture's middle at a quarter height above the centre.
        const double h = picture->bitmapData->height();
        // On a card 400 high, a picture 100 high gets y = -100 - 50 = -150 and so spans -150 to
        // -50, around -100.
        _picture->y = -0.25 * _height - h / 2;
    }

    _name->setText(Localization::getTranslation(name));
    // Back to full size before measuring, or the shrinking done for an earlier long name would
    // distort the width tested next. On a card 300 wide the limit is 270, so a name 360 wide is
    // scaled by 0.75.
    _name->scaleX = _name->scaleY = 1;
    if (_name->width() > TEXT.fit * _width) _name->scaleX = _name->scaleY = TEXT.fit * _width / _name->fieldWidth();
    _name->x = -_name->width() / 2;
    _name->y = TEXT.nameBelowCentre * s;

    bold(*_cost, Localization::getTranslation(SharedText::COST) + " $ " + Localization::numberFormat(cost));
    _cost->x = -0.45 * _width;
    _cost->y = -0.45 * _height;
    bold(*_owned, Localization::getTranslation(LOC_OWNED) + " " + std::to_string(owned));
    _owned->x = _cost->x;
    _owned->y = _cost->y + _cost->height() + TEXT.lineGap * s;
    // Both lines must be placed by now: their ink is joined in the card's coordinates, so the tag
    // fits the longer one.
    const rt::Rect lines = _cost->transformTo(this).apply(_cost->textBounds())
                               .united(_owned->transformTo(this).apply(_owned->textBounds()));
    const double pad = TAG.pad * s;
    _tag->clear();
    RimmedPlate::draw(*_tag, {lines.x - pad, lines.y - pad, lines.width + 2 * pad, lines.height + 2 * pad},
                      {.corner = TAG.corner * s, .rim = TAG.outline * s, .rimRgb = TAG.ink, .faceRgb = TAG.fill});

    _description->setText(Localization::getTranslation(description));
    _description->x = -_description->width() / 2;
    _description->y = 0.2 * _height - _description->height() / 2;

    // The first option stands rightmost and later ones go left. On a card 400 wide with buttons 80
    // wide, the centres fall at 180 - 40 = 140, then at 140 - 100 = 40.
    for (size_t i = 0; i < options.size(); ++i) {
        const int option = options[i];
        if (option < 0 || option >= static_cast<int>(_buttons.size())) continue;
        const auto& button = _buttons[static_cast<size_t>(option)];
        const rt::Rect b = button->getBounds(button.get());
        button->activate();
        addChild(button);
        // Centred: the bounds are about the button's origin.
        const double bx = 0.45 * _width - b.width / 2 - (b.width + 0.05 * _width) * static_cast<double>(i);
        const double by = 0.45 * _height - b.height / 2;
        // Takes off the middle of the button's own bounds, as its origin may lie elsewhere: bounds
        // from -30 to 50 have their middle at 10, so x is bx - 10.
        button->x = bx - (b.x + b.width / 2);
        button->y = by - (b.y + b.height / 2);
    }
    _id = id;
}

void ItemDisplay::remove() {
    for (const auto& button : _buttons)
        if (button) button->remove();
    _picture->show(nullptr);
    removeFromParent();
    removeChildren();
    // The click handler tests for this, so a late click does nothing.
    _callback = nullptr;
}

}  // namespace zandrel

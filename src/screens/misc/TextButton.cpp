/*
 * Lays one of two prebuilt labels over a two-picture button. The mouse handlers let Button act
 * first and then swap labels through showLabel, which keeps at most one label attached and
 * remembers it in _shownLabel.
 */
#include "screens/misc/TextButton.hpp"

namespace zandrel {

namespace {
constexpr double LABEL_SIZE = 0.45;  // of the button's height
constexpr double LABEL_WIDTH = 0.9;  // of its width, at most
}  // namespace

TextButton::TextButton(BitmapSequenceItemPtr upState, BitmapSequenceItemPtr downState, const DisplayableText& label,
                       Callback callback, int tag_)
    : Button(std::move(upState), std::move(downState), std::move(callback), tag_) {
    double h = 0, w = 0;
    // The parameter was moved into the base, so the picture is read from _upState. Both labels are
    // sized from it: a picture 200 wide and 40 high gives size 18 and a width limit of 180.
    if (_upState && _upState->bitmapData) {
        h = _upState->bitmapData->height();
        w = _upState->bitmapData->width();
    }
    _upText = std::make_shared<TextDisplay>(label, LABEL_SIZE * h, 0xFFFFFF, 1, 0.7, true, LABEL_WIDTH * w);
    _downText = std::make_shared<TextDisplay>(label, LABEL_SIZE * h, 0x000000, 1, 0.7, true, LABEL_WIDTH * w);
    showLabel(_upText);
}

void TextButton::remove() {
    Button::remove();
    // Detaches the label on show and clears _shownLabel, which would otherwise keep the label
    // alive.
    showLabel(nullptr);
    _upText = nullptr;
    _downText = nullptr;
}

void TextButton::onMouseDown(rt::Event& e) {
    Button::onMouseDown(e);
    showLabel(_downText);
}

void TextButton::onMouseOut(rt::Event& e) {
    Button::onMouseOut(e);
    showLabel(_upText);
}

void TextButton::onMouseUp(rt::Event& e) {
    Button::onMouseUp(e);
    // After the callback; the button may have been removed in it.
    if (!isRemoved()) showLabel(_upText);
}

void TextButton::showLabel(const std::shared_ptr<TextDisplay>& label) {
    if (_shownLabel) removeChild(_shownLabel.get());
    _shownLabel = label;
    if (label) addChild(label);
}

}  // namespace zandrel

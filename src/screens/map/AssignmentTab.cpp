/*
 * Lays out a tab from its background's size and fits the body text into the room left under the
 * title. updateText() tries smaller and smaller type, and setBody() scales the fields if even that
 * is too tall. The body and its shadow always get the same text, size and scale.
 */
#include "screens/map/AssignmentTab.hpp"

#include <algorithm>

#include "quorvengine/Localization.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

AssignmentTab::AssignmentTab(const std::string& titleId, BitmapSequenceItemPtr background) {
    pointerEnabled = false;
    pointerChildren = false;
    _background = std::make_shared<PictureBitmap>(background);
    _background->alpha = BACK_ALPHA;
    addChild(_background);

    const double w = background ? background->bitmapData->width() : 0;
    const double h = background ? background->bitmapData->height() : 0;
    // The background is drawn around its registration point, so its top left corner lies at minus
    // that origin.
    const double left = background ? -background->xOrigin : 0;
    const double top = background ? -background->yOrigin : 0;
    const double m = MARGIN * h;

    _title = std::make_shared<TextDisplay>(titleId, TITLE_SIZE * h, 0xFFFFFF, 1);
    const rt::Rect titleBounds = _title->getBounds(_title.get());
    _title->x = left + m - titleBounds.x;
    _title->y = top + m - titleBounds.y;
    addChild(_title);

    const double bodyTop = top + m + titleBounds.height + m;
    _height = h;
    _bodySize = BODY_SIZE * h;
    // For a background 200 high and a title 40 high, the margin is 10, the body starts 60 down and
    // 130 remain.
    _bodyRoom = top + h - m - bodyTop;
    auto field = [&](uint32_t colour, double shift) {
        auto f = TextDisplay::getTLFTextField(_bodySize, colour, rt::AutoSize::Left, true, w - 2 * m, 0,
                                              rt::TextAlign::Left);
        f->x = left + m + shift;
        f->y = bodyTop + shift;
        return f;
    };
    _shadow = field(0x000000, m / 2);
    _body = field(0xFFFFFF, 0);
    // Added before the body so that it lies behind it.
    addChild(_shadow);
    addChild(_body);
}

void AssignmentTab::updateText(const std::string& id) {
    const std::string text = Localization::getTranslation(id);
    // A long text in a long-worded language gets smaller type rather than
    // running out of the tab.
    for (double size = _bodySize; size >= MIN_BODY_SIZE * _height; size *= 0.9) {
        // Set first, then measured, since the height depends on how the text wraps at this size.
        setBody(text, size);
        if (_body->textHeight() <= _bodyRoom) break;
    }
}

void AssignmentTab::setBody(const std::string& text, double size) {
    for (const auto& field : {_body, _shadow}) {
        field->setFontSize(size);
        field->setText(text);
    }
    // Still too tall at the smallest type: shrunk as a whole rather than cut at the tab's bottom.
    const double fit = std::min(1.0, _bodyRoom / std::max(1.0, _body->textHeight()));
    for (const auto& field : {_body, _shadow}) field->scaleX = field->scaleY = fit;
}

double AssignmentTab::bodyShownSize() const { return _body->fontSize() * _body->scaleX; }

void AssignmentTab::limitBodySize(double size) {
    // Only ever makes the type smaller.
    if (bodyShownSize() > size) setBody(_body->text(), size);
}

void AssignmentTab::remove() {
    rt::Tween::teardown(*this);
    removeChildren();
    _background->show(nullptr);
}

}  // namespace zandrel

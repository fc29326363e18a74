#include "screens/misc/inputtypes/MobileInputText.hpp"

#include <algorithm>

#include "quorvengine/Localization.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

namespace {
constexpr double FONT_SIZE = 0.6;  // of the background's height
constexpr double IDLE_HEIGHT = 0.8;
constexpr double FIT_MARGIN = 0.3;   // of the height, kept free at each end of a text shrunk to fit
constexpr double INK_INSET = 0.06;   // of the height: the ink stays clear of the back's outline
constexpr double CLIP_INSET = 0.05;  // of the height: nothing is drawn over the back's outline
}  // namespace

MobileInputText::MobileInputText(BitmapSequenceItemPtr background, bool password, int maxChars,
                                 std::optional<std::string> restrict, const std::string& softKeyboard,
                                 Callback callback)
    : _callback(std::move(callback)), _background(std::make_shared<PictureBitmap>(background)) {
    double w = 0, h = 0, left = 0, top = 0;
    if (background && background->bitmapData) {
        w = background->bitmapData->width();
        h = background->bitmapData->height();
        // The widget's origin is the picture's registration point, so with an origin of (10, 5)
        // the picture's corner lies at (-10, -5). Without a picture all four measures stay 0.
        left = -background->xOrigin;
        top = -background->yOrigin;
    }
    _height = h;
    addChild(_background);

    _text = TextDisplay::getTLFTextField(FONT_SIZE * h, 0x000000, rt::AutoSize::None, false, w, IDLE_HEIGHT * h,
                                         rt::TextAlign::Center);
    _text->setDisplayAsPassword(password);
    _text->x = left;
    // The text shows inside the background only.
    _clip = std::make_shared<rt::Shape>();
    _clip->beginFill(0xFFFFFF);
    // The limit of 0 keeps a background narrower than its two insets from giving a negative width.
    _clip->drawRect(left + CLIP_INSET * h, top, std::max(0.0, w - 2 * CLIP_INSET * h), h);
    _clip->endFill();
    addChild(_clip);
    _text->setMask(_clip);
    addChild(_text);
    _left = left;
    _top = top;
    _width = w;
    placeIdleText();

    _stageText = std::make_shared<rt::TextEditor>(w, h);
    _stageText->field().setFormat(_text->format());
    _stageText->setDisplayAsPassword(password);
    _stageText->setMaxChars(maxChars);
    _stageText->setKeyboardType(softKeyboard == "number" ? rt::KeyboardType::Number : rt::KeyboardType::Default);
    // The restriction holds in English only, decided now.
    if (restrict && Localization::LANGUAGE() == Localization::EN)
        _stageText->setRestriction(rt::CharacterSet(*restrict));
    _stageText->onChange = [this] {
        // The call goes through a copy, since the callback may remove the widget and thereby clear
        // _callback.
        if (auto call = _callback) call(*this);
    };

    _click = addEventListener(rt::EventType::Click, [this](rt::Event&) {
        if (isActive() && !_editing) beginEditing();
    });
}

MobileInputText::~MobileInputText() {
    // Null after remove, which has then done this work already. Otherwise the handlers that
    // capture this widget are cut first, because ending the edit could call them during
    // destruction.
    if (_stageText) {
        _focusWatch.disconnect();
        _stageText->onChange = nullptr;
        _stageText->endEditing();
        _stageText->removeFromParent();
    }
}

// While editing only the editor has the latest text; after remove the editor is gone and the idle
// field answers.
std::string MobileInputText::text() const { return _stageText ? _stageText->text() : _text->text(); }

void MobileInputText::setText(const std::string& text) {
    _text->setText(text);
    placeIdleText();
    if (_stageText) _stageText->setText(text);
}

// The line is centred in the background, as the editor centres it, and
// shows whole: a text too wide, or with ink too tall, is set smaller.
void MobileInputText::placeIdleText() {
    const double fitRoom = _width - 2 * FIT_MARGIN * _height, inkRoom = _height * (1 - 2 * INK_INSET);
    const double full = FONT_SIZE * _height;
    _text->setFontSize(full);
    // Width and ink grow with the size: the largest at which both fit.
    double scale = 1;
    if (_text->textWidth() > fitRoom) scale = fitRoom / _text->textWidth();
    if (_text->textBounds().height * scale > inkRoom) scale = inkRoom / _text->textBounds().height;
    _text->setFontSize(full * scale);
    _text->x = _left;
    _text->y = _text->yCentredIn(_top + INK_INSET * _height, inkRoom);
}

void MobileInputText::beginEditing() {
    rt::Stage* stage = this->stage();
    if (!stage) return;
    // Exactly over the background, in stage pixels.
    rt::Rect area = _background->getBounds(nullptr);
    double scale = _height > 0 ? area.height / _height : 1;
    _stageText->x = area.x;
    _stageText->y = area.y;
    _stageText->setBoxSize(area.width, area.height);
    // The editor writes at the field's own size, not at the idle text's fitted one.
    rt::TextFormat format = _text->format();
    format.size = FONT_SIZE * _height * scale;
    _stageText->field().setFormat(format);
    stage->addChild(_stageText);

    _editing = true;
    _stageText->beginEditing();
    _stageText->selectAll();
    _text->removeFromParent();
    _focusWatch = _stageText->addEventListener(rt::EventType::FocusOut, [this](rt::Event&) { endEditing(); });
}

void MobileInputText::endEditing() {
    _stageText->removeFromParent();
    addChild(_text);
    _focusWatch.disconnect();
    _editing = false;
    // The text is copied before it is placed, since the typed text may no longer fit or may fit
    // again.
    _text->setText(_stageText->text());
    placeIdleText();
}

void MobileInputText::remove() {
    markRemoved();
    _callback = nullptr;
    _click.disconnect();
    if (_stageText) {
        _stageText->onChange = nullptr;
        // Disconnected before the edit ends, so that the loss of focus does not run endEditing
        // here and put _text back on a removed widget.
        _focusWatch.disconnect();
        _stageText->endEditing();
        _stageText->removeFromParent();
    }
    _editing = false;
    _text->removeFromParent();
    rt::Tween::teardown(*this);
    _stageText = nullptr;
}

}  // namespace zandrel

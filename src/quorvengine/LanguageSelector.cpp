/*
 * Shows the current language's label on a bar and steps through the language list on each click. A
 * step stores the new language first, then rebuilds the label from it, and last runs the shared
 * hooks and this selector's own listeners, so both find the new language in place.
 */
#include "quorvengine/LanguageSelector.hpp"

#include <algorithm>
#include <cstdint>

#include "lprintf.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/RimmedPlate.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

namespace {

rt::CallbackList<>& hooks() {
    // Built on first use and shared by all selectors, so a hook can be added before any selector
    // exists and outlasts each of them.
    static rt::CallbackList<> list;
    return list;
}

constexpr double FONT_SIZE = 40;
constexpr double BAR_HEIGHT = 80;
constexpr double LABEL_TOP = 20;  // pixels, whatever the scale
// The bar is a rounded button rimmed in paper, as the game's other buttons are outlined.
constexpr double BAR_CORNER = 22, BAR_RIM = 3;
constexpr uint32_t BAR_RGB = 0x000000, RIM_RGB = 0xF7F3E9;

}  // namespace

rt::Connection LanguageSelector::addLanguageChangeHook(std::function<void()> hook) {
    return hooks().add(std::move(hook));
}

LanguageSelector::LanguageSelector() : _list(Localization::languages()) {
    auto it = std::find(_list.begin(), _list.end(), Localization::LANGUAGE());
    // -1 marks a current language that is not in the list; the first step then lands on index 0.
    _currentIndex = it == _list.end() ? -1 : static_cast<int>(it - _list.begin());
    _shape = std::make_shared<rt::Shape>();
    addChild(_shape);
    buildLabel();
    // The click is the selector's alone: the title screen's tap to start must
    // not see any part of it.
    _pointerListeners.push_back(addEventListener(rt::EventType::Click, [this](rt::Event& e) {
        e.stopPropagation();
        step();
    }));
    for (rt::EventType type : {rt::EventType::PointerDown, rt::EventType::PointerUp, rt::EventType::TouchBegin,
                               rt::EventType::TouchEnd})
        _pointerListeners.push_back(addEventListener(type, [](rt::Event& e) { e.stopPropagation(); }));
}

LanguageSelector::~LanguageSelector() = default;

void LanguageSelector::buildLabel() {
    double sf = GlobalUtil::instance().scaleFactor;
    if (_text) removeChild(_text.get());
    _text = TextDisplay::getTLFTextField(FONT_SIZE * sf, 0xFFFFFF, rt::AutoSize::None, false, 0, 0, rt::TextAlign::Left);
    _text->setText(" " + lprintf(LOC_LANGUAGE) + " ");
    // The width is measured only once the text is set, and the bar below takes its width from the
    // field, so this order must stay.
    _text->setFieldSize(_text->textWidth(), BAR_HEIGHT * sf);
    _text->y = LABEL_TOP;
    addChild(_text);
    _shape->clear();
    RimmedPlate::draw(*_shape, {0, 0, _text->fieldWidth(), BAR_HEIGHT * sf},
                      {.corner = BAR_CORNER * sf, .rim = BAR_RIM * sf, .rimRgb = RIM_RGB, .faceRgb = BAR_RGB});
}

void LanguageSelector::step() {
    // Also keeps the modulo below from dividing by zero once remove() has emptied the list.
    if (_list.empty()) return;
    // Wraps at the end: with eight languages, index 7 gives 8 % 8 = 0.
    _currentIndex = (_currentIndex + 1) % static_cast<int>(_list.size());
    Localization::setLanguage(_list[static_cast<size_t>(_currentIndex)]);
    buildLabel();
    hooks().call(0);
    _listeners.call(0);
}

rt::Connection LanguageSelector::onChange(std::function<void()> listener) {
    return _listeners.add(std::move(listener));
}

void LanguageSelector::remove() {
    _pointerListeners.clear();
    _listeners.clear();
    rt::Tween::teardown(*this);
    removeChildren();
    _text.reset();
    _list.clear();
}

}  // namespace zandrel

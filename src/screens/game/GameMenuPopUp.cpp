/*
 * Builds one three-button panel and reuses it for each showing. show() stores the caller's
 * callback and grows the panel from nothing; onPress() takes that callback, shrinks the panel and
 * then calls it with the pressed button's tag. An empty callback means that no answer is awaited.
 * After remove() the panel is gone and show() does nothing.
 */
#include "screens/game/GameMenuPopUp.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/Overlay.hpp"

namespace zandrel {

GameMenuPopUp::GameMenuPopUp() {
    const double sf = GlobalUtil::instance().scaleFactor;
    const CentredPanel panel = ScreenLayout::centredPanel(PANEL);
    _main = panel.main;
    const double h = panel.height;

    auto frames = BitmapSequenceConverter::artFrames(ART_BUTTON, sf, sf);
    auto press = [this](Button& b) { onPress(b); };
    // A quarter of the panel's height apart, the middle one on its centre.
    for (int tag = RESUME; tag <= EXIT; ++tag) {
        auto& button = _buttons[tag];
        button = std::make_shared<TextButton>(frames.at(0), frames.at(1), BUTTONS[tag].text, press, tag);
        button->name = BUTTONS[tag].name;
        // tag - RESTART runs -1, 0, 1, so with h = 400 the buttons sit at y = -100, 0 and 100.
        button->y = (tag - RESTART) * h / 4;
        _main->addChild(button);
    }
}

GameMenuPopUp::~GameMenuPopUp() { remove(); }

void GameMenuPopUp::show(rt::Container& parent, Callback callback, bool restartAllowed) {
    if (!_main) return;
    Overlay::show(parent, _main);
    parent.addChild(_main);
    if (restartAllowed)
        _buttons[RESTART]->activate();
    else
        _buttons[RESTART]->deactivate();
    _main->scaleX = _main->scaleY = 0;
    rt::Tween::to(_main, GROW_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}}, {.ease = rt::Ease::CubicOut});
    _callback = std::move(callback);
    _buttons[RESUME]->activate();
    _buttons[EXIT]->activate();
}

void GameMenuPopUp::onPress(Button& button) {
    if (!_callback) return;
    const int tag = button.tag;
    // The callback is taken and cleared before the shrink starts, so a second press during those
    // GROW_SECONDS stops at the check above.
    Callback answer = std::move(_callback);
    _callback = nullptr;
    for (const auto& b : _buttons) b->deactivate();
    Overlay::hide(_main.get());
    rt::Tween::to(_main, GROW_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::CubicIn, .onComplete = [answer, tag] { answer(tag); }});
}

void GameMenuPopUp::remove() {
    // A null _main marks a finished removal, so the destructor may call this again after an
    // explicit remove().
    if (!_main) return;
    _callback = nullptr;
    ScreenLayout::release(_buttons);
    rt::Tween::teardown(*_main);
    _main.reset();
}

}  // namespace zandrel

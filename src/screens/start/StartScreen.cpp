#include "screens/start/StartScreen.hpp"

#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

void StartScreen::init(std::function<void()> ready, const ScreenData&) {
    _main = std::make_shared<rt::Container>();
    buildTapText();
    _selector = std::make_shared<LanguageSelector>();
    _selector->onChange([this] { buildTapText(); });
    _main->addChild(_selector);
    ready();
}

void StartScreen::buildTapText() {
    const GlobalUtil& g = GlobalUtil::instance();
    if (_tapText) _tapText->removeFromParent();
    _tapText = std::make_shared<TextDisplay>(LOC_TAPTOSTART, 50, 0xFFFFFF, g.scaleFactor);
    _tapText->x = g.fullScreenWidth / 2.0;
    _tapText->y = g.fullScreenHeight - 90 * g.scaleFactor;
    _main->addChild(_tapText);
}

void StartScreen::show(rt::Container& parent) {
    _parent = &parent;
    parent.addChild(_main);
    _tapText->alpha = 0;
    rt::Tween::to(_tapText, 0.8, {{rt::Prop::Alpha, 1}}, {.delay = 0.5});
}

void StartScreen::pause() {}

void StartScreen::resume() {}

void StartScreen::remove() {
    if (_selector) _selector->remove();
    _selector.reset();
    if (_tapText) rt::Tween::killAllOf(_tapText.get());
    if (_main) _main->removeFromParent();
    _main.reset();
    _tapText.reset();
    _parent = nullptr;
}

}  // namespace zandrel

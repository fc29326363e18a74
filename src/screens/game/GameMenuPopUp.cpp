#include "screens/game/GameMenuPopUp.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/Overlay.hpp"

namespace zandrel {

GameMenuPopUp::GameMenuPopUp() {
    const double sf = GlobalUtil::instance().scaleFactor;
    const CentredPanel panel = ScreenLayout::centredPanel(NAME_PANEL, ART_BACK);
    _main = panel.main;
    const double h = panel.height;

    auto frames = BitmapSequenceConverter::convertMovieClipToBitmapSequence(*rt::ArtLibrary::load(ART_BUTTON), sf, sf);
    auto press = [this](Button& b) { onPress(b); };
    auto make = [&](const char* label, int tag, double y, const char* name) {
        auto button = std::make_shared<TextButton>(frames.at(0), frames.at(1), label, press, tag);
        button->name = name;
        button->y = y;
        _main->addChild(button);
        return button;
    };
    _resumeButton = make(LOC_RESUME, RESUME, -h / 4, NAME_RESUME);
    _restartButton = make(LOC_RESTART, RESTART, 0, NAME_RESTART);
    _exitButton = make(LOC_EXIT, EXIT, h / 4, NAME_EXIT);
}

GameMenuPopUp::~GameMenuPopUp() { remove(); }

void GameMenuPopUp::show(rt::Container& parent, Callback callback, bool restartAllowed) {
    if (!_main) return;
    Overlay::show(parent, _main);
    parent.addChild(_main);
    if (restartAllowed)
        _restartButton->activate();
    else
        _restartButton->deactivate();
    _main->scaleX = _main->scaleY = 0;
    rt::Tween::to(_main, GROW_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}}, {.ease = rt::Ease::CubicOut});
    _callback = std::move(callback);
    _resumeButton->activate();
    _exitButton->activate();
}

void GameMenuPopUp::onPress(Button& button) {
    if (!_callback) return;
    const int tag = button.tag;
    Callback answer = std::move(_callback);
    _callback = nullptr;
    _resumeButton->deactivate();
    _restartButton->deactivate();
    _exitButton->deactivate();
    Overlay::hide(_main.get());
    rt::Tween::to(_main, GROW_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::CubicIn, .onComplete = [answer, tag] { answer(tag); }});
}

void GameMenuPopUp::remove() {
    if (!_main) return;
    _callback = nullptr;
    for (auto* b : {&_resumeButton, &_restartButton, &_exitButton}) {
        (*b)->remove();
        b->reset();
    }
    rt::Tween::teardown(*_main);
    _main.reset();
}

}  // namespace zandrel

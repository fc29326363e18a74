#pragma once

#include <memory>

#include "runtime/display/Container.hpp"
#include "screens/IScreen.hpp"

namespace zandrel {

class TextDisplay;
class LanguageSelector;

// The title screen, the first screen of every run.
class StartScreen : public IScreen {
public:
    static constexpr const char* LOC_TAPTOSTART = "vtStr497";

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void pause() override;
    void resume() override;
    void remove() override;

private:
    void buildTapText();

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<TextDisplay> _tapText;
    std::shared_ptr<LanguageSelector> _selector;
    rt::Container* _parent = nullptr;
};

}  // namespace zandrel

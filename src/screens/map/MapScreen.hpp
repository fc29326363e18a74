#pragma once

#include <memory>

#include "runtime/display/Container.hpp"
#include "screens/IScreen.hpp"

namespace zandrel {

// The town map. Only its arrival is here yet: it reads whether to play the
// day banner and shows an empty stage.
class MapScreen : public IScreen {
public:
    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void pause() override {}
    void resume() override {}
    void remove() override;

    bool showsDay() const { return _showDay; }

private:
    std::shared_ptr<rt::Container> _main;
    bool _showDay = false;
};

}  // namespace zandrel

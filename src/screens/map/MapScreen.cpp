#include "screens/map/MapScreen.hpp"

#include "runtime/tween/Tween.hpp"
#include "screens/ScreenRequests.hpp"

namespace zandrel {

void MapScreen::init(std::function<void()> ready, const ScreenData& data) {
    _showDay = ScreenRequests::flag(data, "MapScreen");
    _main = std::make_shared<rt::Container>();
    ready();
}

void MapScreen::show(rt::Container& parent) { parent.addChild(_main); }

void MapScreen::remove() {
    if (_main) rt::Tween::teardown(*_main);
    _main.reset();
}

}  // namespace zandrel

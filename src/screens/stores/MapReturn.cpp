#include "screens/stores/MapReturn.hpp"

#include <memory>

#include "screens/TransitionScreen.hpp"
#include "screens/start/StartScreen.hpp"

namespace zandrel {

// Becomes loadNextScreen(std::make_shared<MapScreen>()) once the map is in.
void MapReturn::go() { TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>()); }

}  // namespace zandrel

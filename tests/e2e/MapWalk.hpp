#pragma once

// Walking the town map in the end-to-end tests: to a place, and through it
// to its screen.
#include <memory>

#include "Harness.hpp"
#include "player/PlayerData.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"

namespace zandrel::e2e {

// A new guest profile, as the title's guest start makes it.
inline PlayerData& freshGuest() {
    PlayerData& profile = PlayerData::instance();
    profile.initGuest();
    profile.resetData();
    return profile;
}

inline rt::Point middleOf(const rt::DisplayObject& o) {
    const rt::Rect b = o.getBounds(nullptr);
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// The map without the day banner, for a profile that has read the map's tutorial.
inline std::shared_ptr<MapScreen> startMap(Harness& h) {
    PlayerData::instance().isTutorialFirstTime(MapScreen::TUTORIAL.key);
    TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>(), false);
    EXPECT_TRUE(h.waitForSwitch());
    auto map = std::dynamic_pointer_cast<MapScreen>(h.currentScreen());
    h.frames(60);
    return map;
}

// From a new map to the screen of a place, its entrance over.
template <class Screen = IScreen>
std::shared_ptr<Screen> openPlace(Harness& h, size_t place) {
    auto map = startMap(h);
    EXPECT_TRUE(map);
    if (!map) return nullptr;
    h.dragIntoView(*map->places()[place]);
    h.tap(middleOf(*map->places()[place]));
    h.frames(40);
    EXPECT_TRUE(h.waitForSwitch());
    h.frames(120);
    return std::dynamic_pointer_cast<Screen>(h.currentScreen());
}

inline void tapOk(Harness& h) {
    h.tap(middleOf(*PopUpHandler::instance().okButton()));
    h.frames(40);
}

}  // namespace zandrel::e2e

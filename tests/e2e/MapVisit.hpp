#pragma once

// Going somewhere from the town map as a player does: a fresh guest, the map
// dragged until a place is in the middle, a tap on it.
#include <algorithm>
#include <cmath>
#include <memory>

#include "Harness.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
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

// The map for a profile that has read the map's tutorial.
inline std::shared_ptr<MapScreen> openMap(Harness& h) {
    PlayerData::instance().isTutorialFirstTime(MapScreen::TUTORIAL_KEY);
    TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>(), false);
    EXPECT_TRUE(h.waitForSwitch());
    auto map = std::dynamic_pointer_cast<MapScreen>(h.currentScreen());
    h.frames(60);
    return map;
}

// Drags the map until the middle of a place is as near the screen's centre as the edges allow.
inline void bringIntoView(Harness& h, const MapScreen& map, size_t place) {
    const GlobalUtil& g = GlobalUtil::instance();
    for (int attempt = 0; attempt < 6; ++attempt) {
        const rt::Point p = middleOf(*map.places()[place]);
        const double dx = g.fullScreenWidth / 2.0 - p.x, dy = g.fullScreenHeight / 2.0 - p.y;
        if (std::abs(dx) < 40 && std::abs(dy) < 40) return;
        // From the middle of the screen, clear of the status bar, in small moves.
        const rt::Point from{g.fullScreenWidth / 2.0, g.fullScreenHeight / 2.0};
        h.drag(from, {from.x + std::clamp(dx, -300.0, 300.0), from.y + std::clamp(dy, -200.0, 200.0)}, 30);
        h.frames(60);  // the coasting ends
    }
}

// The screen the place opens, once its entrance has played.
template <class Screen>
std::shared_ptr<Screen> openPlace(Harness& h, size_t place) {
    auto map = openMap(h);
    EXPECT_TRUE(map);
    if (!map) return nullptr;
    bringIntoView(h, *map, place);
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

#pragma once

#include <memory>
#include <string>

#include "../modal/ModalFixture.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "runtime/text/TextField.hpp"
#include "server/ServerInterface.hpp"

// A headless stage with the profile of "kim" loaded from a data directory of
// the test's own (its map tutorial already seen), and a map built on it.
class MapFixture : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        useOwnProfileStores();
        zandrel::PlayerData& p = zandrel::PlayerData::instance();
        p.init("kim");
        p.isTutorialFirstTime(zandrel::MapScreen::TUTORIAL_KEY);
        zandrel::ServerInterface::instance().setLoggedIn(false);
        zandrel::ServerInterface::instance().setProfile(&p.serverProfile());
        zandrel::TransitionScreen::instance().init(screen);
    }

    void TearDown() override {
        if (map) map->remove();
        map.reset();
        zandrel::PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        zandrel::TransitionScreen::instance().reset();
        zandrel::Scheduler::instance().reset();
        zandrel::ServerInterface::instance().setLoggedIn(false);
        zandrel::ServerInterface::instance().setProfile(nullptr);
        ModalFixture::TearDown();
    }

    // Builds the map over its frames and shows it on the screen container.
    void buildMap(const zandrel::ScreenData& data = nullptr) {
        map = std::make_shared<zandrel::MapScreen>();
        bool ready = false;
        map->init([&] { ready = true; }, data);
        for (int i = 0; i < 10 && !ready; ++i) frames(1);
        ASSERT_TRUE(ready);
        map->show(*screen);
        frames(1);
    }

    // The screen point at the middle of a place's picture.
    rt::Point placePoint(size_t place) const {
        const rt::Rect b = map->places().at(place)->getBounds(nullptr);
        return {b.x + b.width / 2, b.y + b.height / 2};
    }
    bool popUpOpen() const { return zandrel::PopUpHandler::instance().isOpen(); }
    std::string popUpText() const {
        return popUpOpen() ? zandrel::PopUpHandler::instance().displayText()->text() : std::string();
    }
    // Brings the middle of a place as near the screen's centre as the map's edges let it.
    void centreOn(size_t place) {
        const auto& m = map->mapContainer();
        const rt::Rect content = m->getBounds(m.get());
        const rt::Point p = placePoint(place);
        m->x += W() / 2 - p.x;
        m->y += H() / 2 - p.y;
        zandrel::MapScreen::validateMapDisplay(*m, content, W(), H());
    }
    // A press and release on a place, a frame apart, and the pop-up's growth.
    void tapPlace(size_t place) {
        centreOn(place);
        const rt::Point p = placePoint(place);
        input().pointerDown(p.x, p.y);
        frames(1);
        input().pointerUp(p.x, p.y);
        frames(40);
    }

    std::shared_ptr<zandrel::MapScreen> map;
};

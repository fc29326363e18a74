#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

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
#include "server/ServerReply.hpp"

// A headless stage with the profile of "kim" loaded from a data directory of
// the test's own (its map tutorial already seen), and a map built on it.
class MapFixture : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        useOwnProfileStores();
        zandrel::PlayerData& p = zandrel::PlayerData::instance();
        p.init("kim");
        p.isTutorialFirstTime(zandrel::MapScreen::TUTORIAL.key);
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

    // Frames (with a little real time for the server) until the condition holds.
    bool waitFor(const std::function<bool()>& done, int realMs = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Logs "kim" (password "pw-kim") in as the title would, against the test's server.
    void logIn() {
        bool answered = false;
        zandrel::LoginReply reply;
        zandrel::ServerInterface::instance().login("kim", "pw-kim", [&](unsigned status, const std::optional<std::string>& text) {
            answered = true;
            reply = zandrel::ServerReply::readLogin(status, text);
        });
        ASSERT_TRUE(waitFor([&] { return answered; }));
        ASSERT_EQ(reply.outcome, zandrel::ReplyOutcome::ACCEPTED);
        zandrel::ServerInterface::instance().setLoggedIn(true);
        zandrel::ServerInterface::instance().setKey(reply.sessionCode);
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

/*
 * Gives a test a headless screen and a profile of its own, and takes them down again; stored() and
 * click() let it read what was saved and press what is shown.
 */
#pragma once

#include <string>

#include "../modal/ModalFixture.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"

// A headless screen with a fresh profile of its own, saved in the test's folder.
class StoreFixture : public ModalFixture {
protected:
    void SetUp() override {
        ModalFixture::SetUp();
        useOwnProfileStores();
        profile().init("kim");
    }
    void TearDown() override {
        // Pop-ups and overlays are reached through statics and could outlive the test, so they are
        // closed and given a second to finish before the base fixture goes.
        zandrel::PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        run(1);
        ModalFixture::TearDown();
    }

    static zandrel::PlayerData& profile() { return zandrel::PlayerData::instance(); }
    // What the profile's store holds now.
    static std::string stored() {
        // A missing entry reads as an empty string.
        auto bytes = rt::KeyValueStore::instance().get(zandrel::PlayerData::storeName("kim"), zandrel::PlayerData::INFO_STRING);
        return bytes ? *bytes : std::string();
    }
    void click(const rt::DisplayObject& o) {
        const rt::Rect r = o.getBounds(nullptr);
        tap(r.x + r.width / 2, r.y + r.height / 2);
        frames(1);
    }

};

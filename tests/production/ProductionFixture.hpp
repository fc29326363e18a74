#pragma once

#include <string>
#include <vector>

#include "../modal/ModalFixture.hpp"
#include "player/PlayerData.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/swaplist/SwapListMenu.hpp"

// A headless screen with a profile of its own ("kim", saved in the test's
// folder) and small stand-ins for the studio's own art.
class ProductionFixture : public ModalFixture {
protected:
    using Json = zandrel::PlayerData::Json;

    void SetUp() override {
        ModalFixture::SetUp();
        useOwnProfileStores();
        rt::ArtLibrary::setSearchFolder(ZANDREL_PRODUCTION_FIXTURES);
        profile().init("kim");
    }
    void TearDown() override {
        zandrel::PopUpHandler::removeIfBuilt();
        while (zandrel::Overlay::openLevels() > 0) zandrel::Overlay::hide();
        run(1);
        rt::ArtLibrary::setSearchFolder("");
        ModalFixture::TearDown();
    }

    static zandrel::PlayerData& profile() { return zandrel::PlayerData::instance(); }
    // What the profile's store holds now.
    static std::string stored() {
        auto bytes = rt::KeyValueStore::instance().get(zandrel::PlayerData::storeName("kim"),
                                                       zandrel::PlayerData::INFO_STRING);
        return bytes ? *bytes : std::string();
    }
    // A song record of `seconds` with `loops` placed loops (sound 0, one after another).
    static Json song(int id, const std::string& name, int seconds, int loops) {
        Json array = Json::array();
        for (int i = 0; i < loops; ++i) array.push_back({{"id", 0}, {"st", i * 2000}});
        return {{"name", name}, {"id", id}, {"published", false}, {"length", seconds * 1000}, {"array", array}};
    }
    // `n` new songs of 10 s with 2 loops each (price 192), saved; their ids.
    static std::vector<int> addSongs(int n) {
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) {
            const int id = profile().availableSongIndex();
            EXPECT_TRUE(profile().saveSongData(song(id, "Song " + std::to_string(id), 10, 2)));
            ids.push_back(id);
        }
        return ids;
    }
    static constexpr int64_t SONG_PRICE = 10 * 15 + 2 * 21;

    rt::Point middle(const rt::DisplayObject& o) const {
        const rt::Rect r = o.getBounds(nullptr);
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void click(const rt::DisplayObject& o) {
        const rt::Point p = middle(o);
        tap(p.x, p.y);
        frames(1);
    }
    // Drags a row sideways onto a point of the stage and lets it go there.
    void dragTo(const rt::DisplayObject& row, rt::Point to) {
        const rt::Point from = middle(row);
        input().pointerDown(from.x, from.y);
        for (int i = 1; i <= 6; ++i) {
            input().pointerMove(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6);
            frames(1);
        }
        input().pointerUp(to.x, to.y);
        run(0.3);
    }
    // The list's lowest free point, where a dropped row goes last.
    rt::Point bottomOf(const zandrel::SwapListMenu& list) const {
        const rt::Rect r = list.getBounds(nullptr);
        return {r.x + r.width / 2, r.y + r.height - 12};
    }
    void tapOk() {
        click(*zandrel::PopUpHandler::instance().okButton());
        run(0.7);
    }
};

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../runtime_store/TempDir.hpp"
#include "quorvengine/Localization.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/app/App.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/geom/Rect.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "screens/Notification.hpp"

// A headless game of a chosen size on a stepped clock, with the stage metrics
// set from it and the game's text table loaded (English unless a test picks
// another language). Frames are 16 ms unless a test says otherwise.
class ModalFixture : public ::testing::Test {
protected:
    virtual int screenWidth() const { return 960; }
    virtual int screenHeight() const { return 640; }

    void SetUp() override {
        clock = std::make_shared<rt::ManualClock>(1000);
        rt::AppOptions o;
        o.width = screenWidth();
        o.height = screenHeight();
        o.headless = true;
        o.clock = clock;
        app = std::make_unique<rt::App>(o);
        auto& g = zandrel::GlobalUtil::instance();
        g.setStage(&app->stage());
        g.setScaleFactor();
        store = std::make_unique<rt::KeyValueStore>(dir.file("stores.sqlite"));
        zandrel::Localization::setStore(store.get());
        zandrel::Localization::loadFromFile(rt::Assets::path("text/localization.xml"));
        zandrel::Localization::setLanguage(zandrel::Localization::EN);
        screen = std::make_shared<rt::Container>();
        screen->name = "screen";
        app->stage().addChild(screen);
    }

    void TearDown() override {
        if (savedSettings) {
            rt::KeyValueStore::resetInstance();
            rt::Settings::setCurrent(*savedSettings);
            savedSettings.reset();
        }
        zandrel::Notification::remove();
        screen.reset();
        zandrel::GlobalUtil::instance().setStage(nullptr);
        app.reset();
        zandrel::Localization::setStore(nullptr);
        zandrel::Localization::reset();
    }

    // The process-wide stores (and so the profile) move into the test's own
    // folder, and the profile checks ids against the real catalogues;
    // TearDown moves the stores back.
    void useOwnProfileStores() {
        savedSettings = rt::Settings::current();
        rt::Settings moved = *savedSettings;
        moved.dataDir = dir.str();
        rt::Settings::setCurrent(moved);
        rt::KeyValueStore::resetInstance();
        zandrel::PlayerData::instance().setCatalogue(zandrel::ProfileCatalogue::defaults());
    }

    rt::Stage& stage() { return app->stage(); }
    rt::InputRouter& input() { return app->input(); }
    void frames(int n, int64_t ms = 16) {
        for (int i = 0; i < n; ++i) app->step(ms);
    }
    // A press and a release on the middle of a piece, a frame after each.
    void pressAt(const rt::DisplayObject& o) {
        const rt::Rect b = o.getBounds(nullptr);
        const double x = b.x + b.width / 2, y = b.y + b.height / 2;
        input().pointerDown(x, y);
        frames(1);
        input().pointerUp(x, y);
        frames(1);
    }
    // Runs frames of `ms` until `seconds` have passed.
    void run(double seconds, int64_t ms = 16) {
        int64_t end = clock->nowMs() + static_cast<int64_t>(seconds * 1000 + 0.5);
        while (clock->nowMs() + ms <= end) app->step(ms);
        if (clock->nowMs() < end) app->step(end - clock->nowMs());
    }
    void tap(double x, double y) {
        input().pointerDown(x, y);
        input().pointerUp(x, y);
    }
    double sf() const { return zandrel::GlobalUtil::instance().scaleFactor; }
    double W() const { return zandrel::GlobalUtil::instance().fullScreenWidth; }
    double H() const { return zandrel::GlobalUtil::instance().fullScreenHeight; }

    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
    std::shared_ptr<rt::ManualClock> clock;
    std::unique_ptr<rt::App> app;
    std::shared_ptr<rt::Container> screen;  // a full-screen container, as a screen's parent
    std::optional<rt::Settings> savedSettings;
};

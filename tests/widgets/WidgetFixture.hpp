#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../runtime/AppFixture.hpp"
#include "../runtime_store/TempDir.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/store/KeyValueStore.hpp"

// A headless application on a manual clock with the game's text table, the
// stage metrics of a 960 x 640 screen and a store of its own for the language.
class WidgetFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store = std::make_unique<rt::KeyValueStore>(dir.file("stores.sqlite"));
        zandrel::Localization::setStore(store.get());
        zandrel::Localization::loadLocalizations();
        zandrel::Localization::setLanguage(zandrel::Localization::EN);
        auto& g = zandrel::GlobalUtil::instance();
        g.setStage(&stage());
        g.setScaleFactor();
    }
    void TearDown() override {
        AppFixture::TearDown();
        zandrel::Localization::setStore(nullptr);
        zandrel::Localization::reset();
    }

    // A solid picture of w x h pixels with its registration point in the middle.
    static zandrel::BitmapSequenceItemPtr solid(int w, int h, uint32_t argb) {
        auto item = std::make_shared<zandrel::BitmapSequenceItem>();
        item->bitmapData = std::make_shared<rt::BitmapData>(w, h, argb);
        item->xOrigin = w / 2;
        item->yOrigin = h / 2;
        return item;
    }

    void press(double x, double y) { input().pointerDown(x, y); }
    void moveTo(double x, double y) { input().pointerMove(x, y); }
    void release(double x, double y) { input().pointerUp(x, y); }
    void click(double x, double y) {
        press(x, y);
        release(x, y);
    }
    // The pixel of the drawn frame at a stage point.
    uint32_t pixelAt(int x, int y) {
        auto frame = app->grabFrame();
        return frame ? frame->getPixel32(x, y) : 0;
    }

    TempDir dir;
    std::unique_ptr<rt::KeyValueStore> store;
};

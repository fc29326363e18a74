#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "StoreFixture.hpp"
#include "screens/Tutorial.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/stores/StoreWindow.hpp"

// A store-like screen built, shown and out of its first-visit tutorial, with
// the usage events it sent.
using Event = std::tuple<std::string, std::string, std::string>;

template <class Screen>
class ScreenTest : public StoreFixture {
protected:
    void TearDown() override {
        if (store) store->remove();
        StoreFixture::TearDown();
    }
    // Builds and shows the store; a first visit's tutorial is closed again.
    void enter() {
        store = std::make_shared<Screen>();
        bool ready = false;
        store->init([&] { ready = true; }, nullptr);
        ASSERT_TRUE(ready);
        store->show(*screen);
        run(1.5);
        if (store->tutorial()->isOpen()) {
            click(*store->tutorial()->panel()->childByName(zandrel::Tutorial::EXIT_BUTTON.name));
            run(1);
        }
    }
    std::vector<Event> events() const {
        std::ifstream in(dir.str() + "/analytics.jsonl");
        std::vector<Event> out;
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j.value("kind", "") == "event")
                out.emplace_back(j.value("category", ""), j.value("action", ""), j.value("label", ""));
        }
        return out;
    }
    // Drags the window's content up until its last row shows.
    void scrollToBottom() {
        const rt::Point from = store->window()->localToGlobal({0, 150});
        input().pointerDown(from.x, from.y);
        for (int i = 1; i <= 30; ++i) {
            input().pointerMove(from.x, from.y - 40 * i);
            frames(1);
        }
        input().pointerUp(from.x, from.y - 1200);
        run(2);
    }
    // Taps the middle of what the window's viewport shows of one of its tiles.
    void clickShown(const rt::DisplayObject& tile) {
        const auto viewport = store->window()->descendantByName(zandrel::StoreWindow::NAME_VIEWPORT);
        const rt::Rect view = viewport->concatenatedMatrix().apply(*viewport->scrollRect());
        const rt::Rect shown = tile.getBounds(nullptr).intersected(view);
        ASSERT_FALSE(shown.isEmpty()) << "the tile is scrolled out of the window";
        tap(shown.x + shown.width / 2, shown.y + shown.height / 2);
        frames(1);
    }
    void answerNotification() {
        ASSERT_TRUE(zandrel::PopUpHandler::instance().isOpen());
        click(*zandrel::PopUpHandler::instance().okButton());
        run(1);
    }

    std::shared_ptr<Screen> store;
};


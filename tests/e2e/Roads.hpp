#pragma once

// The ways a player walks through the game, shared by the end-to-end tests:
// a whole song played on the keys, and the stores' purchases through their
// tiles, cards and pickers, loops dragged onto the mixer's rows and rows
// dropped into lists (the map walk is MapWalk.hpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Harness.hpp"
#include "MapWalk.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/input/InputRouter.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/mixer/MixerSampleTab.hpp"
#include "screens/mixer/MixerScreen.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/StoreSelection.hpp"
#include "sounds/SoundData.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel::e2e {

constexpr size_t PRODUCTION = 1, STUDIO = 3, DINER = 8;  // the map's places
constexpr const char* BUY = "optionvtStr072";

inline void tapObject(Harness& h, const rt::DisplayObject& o) { h.tap(middleOf(o)); }

inline void settle(Harness& h) { h.frames(60); }

// The song's chart on the keys, each note on its own frame; the notes from
// `missFrom` up to `missTo` are let pass. `halfway` runs once, past the middle.
inline void playOnTheKeys(Harness& h, GameScreen& game, const std::vector<NoteChartEntry>& chart, int missFrom = 0,
                          int missTo = 0, const std::function<void()>& halfway = {}) {
    size_t next = 0;
    bool pastHalf = false;
    while (game.state() == GameScreen::State::Running) {
        const int64_t t = game.songTime();
        int64_t step = 16;
        if (next < chart.size() && chart[next].st - t < step) step = std::max<int64_t>(chart[next].st - t, 0);
        h.step(step);
        if (!pastHalf && next > chart.size() / 2) {
            pastHalf = true;
            if (halfway) halfway();
        }
        for (uint32_t key : GameScreen::LANE_KEYS) h.app().input().keyUp(key, 0);
        while (next < chart.size() && chart[next].st == game.songTime() && game.state() == GameScreen::State::Running) {
            const int index = static_cast<int>(next);
            const uint32_t key = GameScreen::LANE_KEYS[static_cast<size_t>(chart[next++].ch - 1)];
            if (index < missFrom || index >= missTo) h.app().input().keyDown(key, 0);
        }
    }
}

// What the drummer (the stage's first member) shows on the first frame of
// their animation: the kit they play is part of the picture. The drummer
// goes on playing from where they were.
inline std::vector<uint32_t> drummerPixels(GameScreen& game) {
    if (game.members().empty()) return {};
    auto& drummer = *game.members().front();
    const int index = drummer.currentIndex();
    const bool playing = drummer.isPlaying();
    drummer.gotoAndStop(0);
    std::vector<uint32_t> pixels;
    for (const auto& child : drummer.children())
        if (auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(child); bitmap && bitmap->bitmapData()) {
            const rt::BitmapData& d = *bitmap->bitmapData();
            pixels.assign(d.pixels(), d.pixels() + d.width() * d.height());
            break;
        }
    drummer.gotoAndStop(index);
    if (playing) drummer.play();
    return pixels;
}

// Buys `count` units through a tile, the card and the amount picker.
inline void buyConsumables(Harness& h, int id, int count, bool photograph) {
    ASSERT_TRUE(h.tapNamed(StoreSelection::NAME_PREFIX + std::to_string(id)));
    settle(h);
    if (photograph) h.screenshot("candy-card");
    ASSERT_TRUE(h.tapNamed(BUY));
    settle(h);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(h.tapNamed(ItemCountPopUp::MORE_ARROW.name));
        h.frames(15);
    }
    if (photograph) h.screenshot("candy-picker");
    ASSERT_TRUE(h.tapNamed(ItemCountPopUp::OK_BUTTON.name));
    settle(h);
    if (photograph) h.screenshot("candy-bought");
    ASSERT_TRUE(PopUpHandler::instance().isOpen());
    tapObject(h, *PopUpHandler::instance().okButton());
    settle(h);
}

// Buys a drum kit in the music store's room: the drums, the model's tile, Buy, Yes.
inline void buyDrumKit(Harness& h, int id, bool photograph) {
    ASSERT_TRUE(h.tapNamed("MusicStoreDrums"));
    settle(h);
    if (photograph) h.screenshot("music-drums");
    ASSERT_TRUE(h.tapNamed(StoreSelection::NAME_PREFIX + std::to_string(id)));
    settle(h);
    if (photograph) h.screenshot("music-card");
    ASSERT_TRUE(h.tapNamed(BUY));
    settle(h);
    if (photograph) h.screenshot("music-confirm");
    tapObject(h, *PopUpHandler::instance().yesButton());
    settle(h);
    if (photograph) h.screenshot("music-bought");
    tapObject(h, *PopUpHandler::instance().okButton());
    settle(h);
}

// The mixer tray's k-th loop dragged to where its block's left edge falls
// just past the beat line of `ms` on the row, and let go.
inline void dragLoop(Harness& h, const MixerScreen& mixer, int k, int row, int ms) {
    const auto& button = *mixer.sampleTab()->buttons().at(static_cast<size_t>(k));
    const SoundData& loop = *SoundReference::instance().getSoundDataByID(button.tag);
    const double width = mixer.widthPerBeat() * loop.length / 500.0;
    const rt::Point from = middleOf(button);
    const rt::Point to{mixer.timeToX(ms) - mixer.scrollOffset() + width / 4 + 2, mixer.rowLine(row)};
    h.press(from);
    h.step();
    h.move({from.x - 80, from.y});
    h.step();
    h.drag({from.x - 80, from.y}, to, 12);
}

// A row dragged to the bottom of a list and dropped there.
inline void dropInto(Harness& h, const rt::DisplayObject& row, const rt::DisplayObject& list) {
    const rt::Rect to = list.getBounds(nullptr);
    h.drag(middleOf(row), {to.x + to.width / 2, to.y + to.height - 12}, 8);
    h.frames(20);
}

}  // namespace zandrel::e2e

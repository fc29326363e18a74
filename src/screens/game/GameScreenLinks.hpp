#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "screens/IScreen.hpp"
#include "screens/game/ResultPanel.hpp"

namespace zandrel {

// The screens and panels of other parts of the game that the performance
// screen leads to, registered by the game when it starts: the way back of
// each mode, and the network run's result panel. A link not registered is
// a way the screen cannot take.
class GameScreenLinks {
public:
    using ScreenMaker = std::function<IScreenPtr()>;
    // (retry, exit, server song id, rating) -> the panel, built hidden.
    using NetworkPanelMaker = std::function<std::unique_ptr<ResultPanel>(
        std::function<void()> retry, std::function<void()> exit, int64_t songId, int rating)>;

    static GameScreenLinks& instance() {
        static GameScreenLinks links;
        return links;
    }

    ScreenMaker map;               // a new map, loaded with the day banner
    ScreenMaker songList;          // a new song list, loaded with its venue flag
    ScreenMaker mixer;             // a new mixer, loaded with the request
    ScreenMaker networkSelection;  // a new browser of published songs
    NetworkPanelMaker networkResolution;

private:
    GameScreenLinks() = default;
};

}  // namespace zandrel

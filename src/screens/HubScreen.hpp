#pragma once

#include "screens/IScreen.hpp"

namespace zandrel {

// A screen of the town, whose music is the hub theme: pausing silences every
// sound, resuming starts the theme again.
class HubScreen : public IScreen {
public:
    static constexpr const char* BGM_HUB = "BGMHub";

    void pause() override;
    void resume() override;
};

}  // namespace zandrel

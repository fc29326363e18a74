#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/DisplayFwd.hpp"

namespace zandrel {

// What a caller hands to the next screen: null for none, a Boolean, or a
// record. Screens decode it once through ScreenRequests.
using ScreenData = nlohmann::json;

// A screen of the game. It is made without arguments; everything it needs
// comes through init. pause and resume may arrive before init has run and
// must then touch sound only, or nothing.
class IScreen {
public:
    virtual ~IScreen() = default;
    // Build the screen without showing it, then call `ready` exactly once
    // (before returning or frames later).
    virtual void init(std::function<void()> ready, const ScreenData& data) = 0;
    // Add the content to the parent and start entrance animations and music.
    virtual void show(rt::Container& parent) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Detach everything, stop every listener, timer and tween, release pictures and widgets.
    virtual void remove() = 0;
};

using IScreenPtr = std::shared_ptr<IScreen>;

}  // namespace zandrel

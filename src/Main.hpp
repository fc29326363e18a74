#pragma once

#include <memory>

#include "runtime/display/Container.hpp"

namespace rt {
class Stage;
}

namespace zandrel {

// The entry object and the parent of every screen: measures the screen,
// loads the text table, starts the switcher on the title screen and follows
// the application into the background and back.
class Main : public rt::Container {
    struct Enforcer {};

public:
    // Builds the game on the stage and requests the title screen.
    static std::shared_ptr<Main> start(rt::Stage& stage);
    // Sends the game data's toasts to the toast queue, the profile's progress
    // to the assignments, and ends every switch with the achievement check.
    // start() does this; tests of the game's wiring call it themselves.
    static void wireHooks();
    explicit Main(Enforcer) {}
    ~Main() override;

private:
    void startUp(rt::Stage& stage);
    void watchForBackground();
    void watchForForeground();
    void onBackground();
    void onForeground();

    rt::Stage* _stage = nullptr;
    rt::Connection _lifeCycleListener;
};

}  // namespace zandrel

#pragma once

#include <memory>

#include "quorvengine/utils/ConstructionTag.hpp"
#include "runtime/display/Container.hpp"

namespace rt {
class Stage;
}

namespace zandrel {

// The entry object and the parent of every screen: measures the screen,
// loads the text table, starts the switcher on the title screen and follows
// the application into the background and back.
class Main : public rt::Container {
    using Enforcer = ConstructionTag<Main>;

public:
    // Builds the game on the stage and requests the title screen.
    static std::shared_ptr<Main> start(rt::Stage& stage);
    // Sends the game data's toasts to the toast queue, the profile's progress
    // to the assignments, and ends every switch with the achievement check.
    // start() does this; tests of the game's wiring call it themselves.
    static void wireHooks();
    explicit Main(Enforcer) {}
    ~Main() override;

    // Takes the game down while the stage and the App still exist: the
    // switcher and its screens, the pop-up, the toasts, the sound, then Main
    // leaves the stage. The process-wide objects then hold nothing of the
    // stage when they are destroyed at exit.
    void shutDown();

private:
    static void linkScreens();
    void startUp(rt::Stage& stage);
    void watchForBackground();
    void watchForForeground();
    void onBackground();
    void onForeground();

    rt::Stage* _stage = nullptr;
    rt::Connection _lifeCycleListener;
};

}  // namespace zandrel

#pragma once

#include <functional>
#include <memory>

#include "quorvengine/utils/ProcessWide.hpp"
#include "runtime/event/Connection.hpp"

namespace rt {
class Stage;
}

namespace zandrel {

// The window's root container and the screen metrics fixed at start-up.
// Layout positions are design units (of the 960 x 640 design area) times
// scaleFactor; full-screen art uses bgScaleFactor.
class GlobalUtil : public ProcessWide<GlobalUtil> {
public:
    static constexpr int STAGE_WIDTH = 960;
    static constexpr int STAGE_HEIGHT = 640;

    // Only instance() can make one: the enforcer type is the base's.
    explicit GlobalUtil(Enforcer) {}

    rt::Stage* stage() const { return _stage; }
    // The stage the game runs on: the one recorded, else the running app's.
    static rt::Stage& gameStage();
    // Runs `update` once a frame (from the running app's stage) while the
    // connection lasts.
    [[nodiscard]] static rt::Connection everyFrame(std::function<void()> update);
    // Records the stage and the full-screen size in landscape order.
    void setStage(rt::Stage* stage);
    // The same for a device size given directly (width and height in any order).
    void setFullScreenSize(int width, int height);
    void setScaleFactor();

    int fullScreenWidth = 0;
    int fullScreenHeight = 0;
    double scaleFactor = 1;
    double bgScaleFactor = 1;
    bool isWider = false;

private:
    rt::Stage* _stage = nullptr;
};

}  // namespace zandrel

/*
 * Keeps the recorded stage and derives the layout scales from its size. The size must be set
 * before setScaleFactor, which reads the stored width and height.
 */
#include "quorvengine/utils/GlobalUtil.hpp"

#include <algorithm>

#include "runtime/app/App.hpp"
#include "runtime/display/Stage.hpp"

namespace zandrel {

rt::Stage& GlobalUtil::gameStage() {
    if (rt::Stage* s = instance().stage()) return *s;
    return rt::App::current().stage();
}

rt::Connection GlobalUtil::everyFrame(std::function<void()> update) {
    return rt::App::current().stage().addEventListener(rt::EventType::EnterFrame,
                                                       [update = std::move(update)](rt::Event&) { update(); });
}

void GlobalUtil::setStage(rt::Stage* stage) {
    _stage = stage;
    if (stage) setFullScreenSize(stage->stageWidth(), stage->stageHeight());
}

void GlobalUtil::setFullScreenSize(int width, int height) {
    // The longer side becomes the width: 640 x 960 is stored as 960 x 640.
    fullScreenWidth = std::max(width, height);
    fullScreenHeight = std::min(width, height);
}

void GlobalUtil::setScaleFactor() {
    double rW = static_cast<double>(fullScreenWidth) / STAGE_WIDTH;
    double rH = static_cast<double>(fullScreenHeight) / STAGE_HEIGHT;
    // For 1200 x 640, rW is 1.25 and rH is 1, so layout scales by 1, backgrounds by 1.25.
    if (rW < rH) {
        scaleFactor = rW;
        bgScaleFactor = rH;
        isWider = false;
    } else {
        scaleFactor = rH;
        bgScaleFactor = rW;
        isWider = true;
    }
}

}  // namespace zandrel

#include "quorvengine/utils/GlobalUtil.hpp"

#include <algorithm>

#include "runtime/display/Stage.hpp"

namespace zandrel {

GlobalUtil& GlobalUtil::instance() {
    static GlobalUtil util{Enforcer{}};
    return util;
}

void GlobalUtil::setStage(rt::Stage* stage) {
    _stage = stage;
    if (stage) setFullScreenSize(stage->stageWidth(), stage->stageHeight());
}

void GlobalUtil::setFullScreenSize(int width, int height) {
    fullScreenWidth = std::max(width, height);
    fullScreenHeight = std::min(width, height);
}

void GlobalUtil::setScaleFactor() {
    double rW = static_cast<double>(fullScreenWidth) / STAGE_WIDTH;
    double rH = static_cast<double>(fullScreenHeight) / STAGE_HEIGHT;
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

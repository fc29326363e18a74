/*
 * Compares pointer positions with the point stored by press; the first one beyond the slop latches
 * the drag and claims the press from the stage, once per press.
 */
#include "quorvengine/utils/PressTravel.hpp"

#include <cmath>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Event.hpp"
#include "runtime/display/Stage.hpp"

namespace zandrel {

void PressTravel::press(const rt::Event& e) {
    _x = e.stageX;
    _y = e.stageY;
    _dragging = false;
}

bool PressTravel::move(const rt::Event& e) {
    // With a scale factor of 2 the limit is 20, and a distance of exactly 20 is still a tap.
    if (!_dragging && std::hypot(e.stageX - _x, e.stageY - _y) > SLOP * GlobalUtil::instance().scaleFactor) {
        _dragging = true;
        GlobalUtil::gameStage().claimPress();
    }
    return _dragging;
}

}  // namespace zandrel

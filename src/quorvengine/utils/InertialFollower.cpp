/*
 * Starts each press at zero speed, so glide left from an earlier drag does not carry over.
 */
#include "quorvengine/utils/InertialFollower.hpp"

#include "quorvengine/utils/GlobalUtil.hpp"

namespace zandrel {

void InertialFollower::start(std::function<void()> update) {
    _isPressed = true;
    _currentSpeed = 0;
    _targetSpeed = 0;
    _updates = GlobalUtil::everyFrame(std::move(update));
}

}  // namespace zandrel

#include "quorvengine/utils/ScrollingUtil.hpp"

#include <algorithm>


namespace zandrel {

ScrollingUtil::ScrollingUtil(Callback callback, double modifier, double acceleration, double maxSpeed,
                             double deceleration)
    : InertialFollower(modifier, acceleration, maxSpeed, deceleration), _callback(std::move(callback)) {}

void ScrollingUtil::press(double position) {
    _current = position;
    _target = position;
    start([this] { update(); });
}

void ScrollingUtil::move(double position) { _target = position; }

void ScrollingUtil::stopPan(bool resetSpeed) {
    _updates.disconnect();
    if (resetSpeed) _currentSpeed = 0;
}

void ScrollingUtil::cleanUp() {
    stop();
    _callback = nullptr;
}

void ScrollingUtil::update() {
    double step;
    if (_isPressed) {
        double distance = _target - _current;
        _targetSpeed = std::clamp(distance * _modifier, -_maxSpeed, _maxSpeed);
        // Speeding up toward the target speed uses the acceleration, slowing
        // down the deceleration; neither passes it.
        if (_targetSpeed > 0) {
            if (_currentSpeed < _targetSpeed)
                _currentSpeed = std::min(_currentSpeed + _acceleration, _targetSpeed);
            else if (_currentSpeed > _targetSpeed)
                _currentSpeed = std::max(_currentSpeed - _deceleration, _targetSpeed);
        } else {
            if (_currentSpeed > _targetSpeed)
                _currentSpeed = std::max(_currentSpeed - _acceleration, _targetSpeed);
            else if (_currentSpeed < _targetSpeed)
                _currentSpeed = std::min(_currentSpeed + _deceleration, _targetSpeed);
        }
        step = _currentSpeed;
        _current += step;
        if (distance * (_target - _current) < 0) {
            // Passed the finger: land on it exactly.
            _current = _target;
            step = distance;
            _currentSpeed = 0;
        } else if (_current == _target) {
            _currentSpeed = 0;  // reached it exactly: rest with the finger rather than run past it
        }
    } else {
        double before = _currentSpeed;
        _currentSpeed += before < 0 ? _deceleration : -_deceleration;
        if (before == 0 || (before < 0) != (_currentSpeed < 0) || _currentSpeed == 0) {
            _currentSpeed = 0;
            _updates.disconnect();
        }
        step = _currentSpeed;
        _current += step;
    }
    // Last: the callback may stop, restart or clean up this follower.
    if (_callback) {
        Callback call = _callback;
        call(step);
    }
}

}  // namespace zandrel

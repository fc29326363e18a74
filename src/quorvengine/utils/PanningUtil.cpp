#include "quorvengine/utils/PanningUtil.hpp"

#include <algorithm>
#include <cmath>

#include "quorvengine/utils/MathUtil.hpp"

namespace zandrel {

namespace {
// -0.0 becomes +0.0, so that atan2 of a vector on the x axis is 0 or +π, never -π.
double unsignedZero(double v) { return v + 0.0; }
}  // namespace

PanningUtil::PanningUtil(Callback callback, double modifier, double acceleration, double maxSpeed,
                         double deceleration)
    : InertialFollower(modifier, acceleration, maxSpeed, deceleration), _callback(std::move(callback)) {}

void PanningUtil::press(double x, double y) {
    _current = _target = {x, y};
    start([this] { update(); });
}

void PanningUtil::move(double x, double y) {
    _target = {x, y};
}

void PanningUtil::stopPan() { _updates.disconnect(); }

void PanningUtil::cleanUp() {
    stop();
    _callback = nullptr;
}

void PanningUtil::update() {
    double stepX, stepY;
    if (_isPressed) {
        double dx = unsignedZero(_target.x - _current.x);
        double dy = unsignedZero(_target.y - _current.y);
        double distance = std::sqrt(dx * dx + dy * dy);
        _direction = std::atan2(dy, dx);
        _targetSpeed = std::min(distance * _modifier, _maxSpeed);
        if (_currentSpeed < _targetSpeed)
            _currentSpeed = std::min(_currentSpeed + _acceleration, _targetSpeed);
        else if (_currentSpeed > _targetSpeed)
            _currentSpeed = std::max(_currentSpeed - _deceleration, _targetSpeed);
        // The fast sine of 0 is exact but that of ±π is not: an axis the finger
        // does not move along gets no step, so a drag to the left stays on its
        // line exactly as one to the right does.
        stepX = dx == 0 ? 0 : MathUtil::cos(_direction) * _currentSpeed;
        stepY = dy == 0 ? 0 : MathUtil::sin(_direction) * _currentSpeed;
        _current.x += stepX;
        _current.y += stepY;
        double left = std::atan2(unsignedZero(_target.y - _current.y), unsignedZero(_target.x - _current.x));
        if (_direction * left < 0) {
            // What remains points the other way: the follower passed the finger.
            _current = _target;
            stepX = dx;
            stepY = dy;
            _currentSpeed = 0;
        }
    } else {
        _currentSpeed -= _deceleration;
        if (_currentSpeed <= 0) {
            _currentSpeed = 0;
            _updates.disconnect();
        }
        stepX = MathUtil::cos(_direction) * _currentSpeed;
        stepY = MathUtil::sin(_direction) * _currentSpeed;
        _current.x += stepX;
        _current.y += stepY;
    }
    if (_callback) {
        Callback call = _callback;
        call(stepX, stepY);
    }
}

}  // namespace zandrel

#pragma once

#include <functional>

#include "runtime/event/Connection.hpp"

namespace zandrel {

// What the followers of a dragged finger share, along one axis or in two
// dimensions: how they catch up with the finger and glide to rest after the
// release, and the frame updates that run while they move.
class InertialFollower {
public:
    InertialFollower(const InertialFollower&) = delete;
    InertialFollower& operator=(const InertialFollower&) = delete;

    // The finger lifted: glide on, slowing down, until the speed dies out.
    // The updates, if running, go on and coast; a follower stopped by its
    // owner stays stopped.
    void release() { _isPressed = false; }

    bool isRunning() const { return _updates.connected(); }
    bool isPressed() const { return _isPressed; }
    double currentSpeed() const { return _currentSpeed; }

protected:
    // Speed per unit of distance to the finger, speed gained and lost a frame
    // (units per frame), and the speed's limit.
    InertialFollower(double modifier, double acceleration, double maxSpeed, double deceleration)
        : _modifier(modifier), _acceleration(acceleration), _maxSpeed(maxSpeed), _deceleration(deceleration) {}
    ~InertialFollower() = default;

    // A press: from rest, one update a frame.
    void start(std::function<void()> update);
    // Stops for good.
    void stop() {
        _updates.disconnect();
        _isPressed = false;
    }

    const double _modifier;
    const double _acceleration;
    const double _maxSpeed;
    const double _deceleration;
    bool _isPressed = false;
    double _currentSpeed = 0;
    double _targetSpeed = 0;
    rt::Connection _updates;
};

}  // namespace zandrel

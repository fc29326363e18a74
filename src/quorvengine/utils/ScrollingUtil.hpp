#pragma once

#include <functional>

#include "runtime/event/Connection.hpp"

namespace zandrel {

// Inertial following of a dragged position along one axis. The owner feeds
// the finger's coordinate; once a frame the follower reports the step its
// followed position made (units per frame), which the owner adds to its
// content's position. After the release the content coasts to rest.
class ScrollingUtil {
public:
    using Callback = std::function<void(double step)>;

    explicit ScrollingUtil(Callback callback, double modifier = 1, double acceleration = 2, double maxSpeed = 50,
                           double deceleration = 2);
    ScrollingUtil(const ScrollingUtil&) = delete;
    ScrollingUtil& operator=(const ScrollingUtil&) = delete;

    // A finger went down at `position`: follow from there with speed 0.
    void press(double position);
    void move(double position);
    // The finger lifted: glide on, slowing down, until the speed dies out.
    void release();
    // Stops the updates at once; the speed is zeroed only when asked.
    void stopPan(bool resetSpeed = false);
    // Stops for good and drops the callback.
    void cleanUp();

    bool isRunning() const { return _updates.connected(); }
    bool isPressed() const { return _isPressed; }
    double currentSpeed() const { return _currentSpeed; }

private:
    void update();

    Callback _callback;
    bool _isPressed = false;
    double _acceleration;
    double _maxSpeed;
    double _deceleration;
    double _modifier;
    double _current = 0;
    double _target = 0;
    double _currentSpeed = 0;
    double _targetSpeed = 0;
    rt::Connection _updates;
};

}  // namespace zandrel

#pragma once

#include <functional>

#include "runtime/event/Connection.hpp"

namespace zandrel {

// Inertial following of a dragged point in two dimensions (the map). Once a
// frame the follower reports the step its followed point made; after the
// release it glides on in the last direction, slowing down.
class PanningUtil {
public:
    using Callback = std::function<void(double stepX, double stepY)>;

    explicit PanningUtil(Callback callback, double modifier = 1, double acceleration = 2, double maxSpeed = 50,
                         double deceleration = 2);
    PanningUtil(const PanningUtil&) = delete;
    PanningUtil& operator=(const PanningUtil&) = delete;

    void press(double x, double y);
    void move(double x, double y);
    void release();
    // Stops the updates at once and keeps the speed.
    void stopPan();
    void cleanUp();

    bool isRunning() const { return _updates.connected(); }
    double currentSpeed() const { return _currentSpeed; }
    double direction() const { return _direction; }

private:
    void update();

    Callback _callback;
    bool _isPressed = false;
    double _targetX = 0;
    double _targetY = 0;
    double _currentX = 0;
    double _currentY = 0;
    double _direction = 0;
    double _targetSpeed = 0;
    double _maxSpeed;
    double _currentSpeed = 0;
    double _acceleration;
    double _deceleration;
    double _modifier;
    rt::Connection _updates;
};

}  // namespace zandrel

#pragma once

#include <functional>

#include "quorvengine/utils/InertialFollower.hpp"
#include "runtime/geom/Point.hpp"

namespace zandrel {

// Inertial following of a dragged point in two dimensions (the map). Once a
// frame the follower reports the step its followed point made; after the
// release it glides on in the last direction, slowing down.
class PanningUtil : public InertialFollower {
public:
    using Callback = std::function<void(double stepX, double stepY)>;

    explicit PanningUtil(Callback callback, double modifier = 1, double acceleration = 2, double maxSpeed = 50,
                         double deceleration = 2);

    void press(double x, double y);
    void move(double x, double y);
    // Stops the updates at once and keeps the speed.
    void stopPan();
    void cleanUp();

    double direction() const { return _direction; }

private:
    void update();

    Callback _callback;
    rt::Point _target;   // the finger
    rt::Point _current;  // the follower
    double _direction = 0;
};

}  // namespace zandrel

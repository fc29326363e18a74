#pragma once

#include <functional>

#include "quorvengine/utils/InertialFollower.hpp"

namespace zandrel {

// Inertial following of a dragged position along one axis. The owner feeds
// the finger's coordinate; once a frame the follower reports the step its
// followed position made (units per frame), which the owner adds to its
// content's position. After the release the content coasts to rest.
class ScrollingUtil : public InertialFollower {
public:
    using Callback = std::function<void(double step)>;

    explicit ScrollingUtil(Callback callback, double modifier = 1, double acceleration = 2, double maxSpeed = 50,
                           double deceleration = 2);

    // A finger went down at `position`: follow from there with speed 0.
    void press(double position);
    void move(double position);
    // Stops the updates at once; the speed is zeroed only when asked.
    void stopPan(bool resetSpeed = false);
    // Stops for good and drops the callback.
    void cleanUp();

private:
    void update();

    Callback _callback;
    double _current = 0;
    double _target = 0;
};

}  // namespace zandrel

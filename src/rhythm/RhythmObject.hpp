#pragma once

#include <array>
#include <functional>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Bitmap.hpp"

namespace zandrel {

// A note on its way down a lane. The bitmap's position is the picture's
// top-left corner; its scale grows from the lane's start scale to 1.
class RhythmObject : public rt::Bitmap {
public:
    // The rasterised note clip of each lane (index lane - 1): the note, then the pressed note.
    using LanePictures = std::array<std::vector<BitmapSequenceItemPtr>, 4>;
    // Called from update when the note is too late to be tapped (pressed false).
    using RemovalCallback = std::function<void(RhythmObject&, bool pressed)>;

    RhythmObject(RemovalCallback onRemoval, const LanePictures& pictures);

    void init(int startTime, int targetTime, int laneStartX, int laneStartY, int laneTargetX, int laneTargetY,
              int lane, double startScale = 1);
    void update(int songTimeMs);
    // Shows the pressed picture with the registration point where it was.
    void pressState();
    void cleanUp();

    int channel() const { return _channel; }
    // Target time - song time of the last update: positive while early.
    int timeDifference() const { return _timeDifference; }
    // The registration point's offset from the corner at the current scale.
    double xOffset() const { return _item ? _item->xOrigin * _scale : 0; }
    double yOffset() const { return _item ? _item->yOrigin * _scale : 0; }
    double currentScale() const { return _scale; }

private:
    const BitmapSequenceItemPtr& frame(int index) const;

    RemovalCallback _onRemoval;
    const LanePictures& _pictures;
    BitmapSequenceItemPtr _item;
    int _channel = 1;
    int _timeDifference = 0;
    int _startTime = 0;
    int _targetTime = 0;
    double _inverseTravel = 0;
    int _startCornerX = 0;
    int _startCornerY = 0;
    int _distanceX = 0;
    int _distanceY = 0;
    double _startScale = 1;
    double _scaleSpan = 0;
    double _scale = 1;
};

}  // namespace zandrel

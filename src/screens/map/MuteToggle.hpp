#pragma once

#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"

namespace zandrel {

class PictureBitmap;

// The music switch of the map: a click turns the background music off or
// back on (the sound effects are left alone) and the picture follows.
class MuteToggle : public rt::Container {
public:
    static constexpr const char* ART = "MuteButton";  // frame 1 music on, frame 2 music off

    MuteToggle();

    void remove();
    // Whether the picture shows the music as off.
    bool showsOff() const { return _showsOff; }

private:
    void onClick();
    void update();

    std::vector<BitmapSequenceItemPtr> _frames;
    std::shared_ptr<PictureBitmap> _picture;
    bool _showsOff = false;
    rt::Connection _click;
};

}  // namespace zandrel

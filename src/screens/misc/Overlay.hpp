#pragma once

#include <cstdint>
#include <memory>

#include "runtime/display/DisplayFwd.hpp"

namespace zandrel {

// The one full-screen dimmer behind every modal window: black at alpha 0xAA,
// faded in and out on top of that. Static operations only.
//
// Windows open one above another (a panel, then a pop-up over it), and all of
// them share this one dimmer. Each show opens a level; each hide closes the
// newest one. The dimmer fades out only when the last level closes; closing an
// upper level puts it back under the window of the level below, which stays
// dimmed-behind. A level's window is the object that lies just above the
// dimmer once its opener has put it there (or the window passed to show); a
// second show for the same window is the same level again, and a level whose
// window has left the display is forgotten.
class Overlay {
public:
    Overlay() = delete;

    // Puts the dimmer at the parent's origin on top of its children and fades
    // it in from 0 in 0.5 s.
    static void show(rt::Container& parent, const std::shared_ptr<rt::DisplayObject>& window = nullptr);
    // Closes the level of `window`, or the newest level when none is given or
    // that window has none. The last level's close fades the dimmer out in
    // 0.5 s and then detaches it.
    static void hide(const rt::DisplayObject* window = nullptr);
    // The dimmer's pixels (fullScreenWidth x fullScreenHeight), shared.
    static std::shared_ptr<rt::BitmapData> getBitmapData();

    // The dimmer itself and the number of open levels.
    static std::shared_ptr<rt::DisplayObject> dimmer();
    static int openLevels();

    static constexpr uint32_t DIM_COLOUR = 0xAA000000;
    static constexpr double FADE_SECONDS = 0.5;
};

}  // namespace zandrel

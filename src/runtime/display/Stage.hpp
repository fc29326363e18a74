#pragma once

#include <utility>

#include "runtime/display/Container.hpp"

namespace rt {

enum class InputMode {
    Gesture,     // pointer events for the primary finger, pan and zoom gestures
    TouchPoint,  // touch events for every finger (and pointer events for the primary one)
};

enum class RenderQuality { Low, Medium, High, Best };

// The root of the display tree: one pixel per unit, top-left aligned.
class Stage : public Container {
public:
    Stage(int width, int height) : width_(width), height_(height) {}

    int stageWidth() const { return width_; }
    int stageHeight() const { return height_; }

    double frameRate = 60;
    RenderQuality quality = RenderQuality::Low;
    InputMode inputMode = InputMode::Gesture;
    uint32_t color = 0x000000;  // the bare stage

    // Projection centre and focal length for objects turned about the vertical axis.
    Point projectionCentre() const { return {width_ / 2.0, height_ / 2.0}; }
    double focalLength() const;

    // The last pointer position in stage pixels.
    double mouseX() const { return mouse_.x; }
    double mouseY() const { return mouse_.y; }
    void setPointerPosition(Point p) { mouse_ = p; }

    // Keyboard and text-input events go to the focused object, or the stage.
    DisplayObject* focus() const { return focus_.lock().get(); }
    void setFocus(const DisplayObjectPtr& object);

    // A drag took the press under way (it scrolled): its release clicks
    // nothing, whatever lies under the pointer then.
    void claimPress() { pressClaimed_ = true; }
    bool pressClaimed() const { return pressClaimed_; }
    // Whether the press was claimed; the claim ends with the asking.
    bool takePressClaim() { return std::exchange(pressClaimed_, false); }

private:
    int width_;
    int height_;
    Point mouse_;
    std::weak_ptr<DisplayObject> focus_;
    bool pressClaimed_ = false;
};

}  // namespace rt

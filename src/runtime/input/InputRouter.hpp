#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/Event.hpp"

namespace rt {

class Stage;

// Turns raw input into display-tree events: hit testing finds the topmost
// object that reacts at the point, events bubble from it to the stage.
// The platform's events arrive here, and tests inject the same calls.
class InputRouter {
public:
    explicit InputRouter(Stage& stage) : stage_(stage) {}

    // The mouse (or any single pointer), in stage pixels.
    void pointerDown(double x, double y);
    void pointerMove(double x, double y);
    void pointerUp(double x, double y);
    // Fingers, in stage pixels, by the platform's finger id.
    void fingerDown(int64_t finger, double x, double y);
    void fingerMove(int64_t finger, double x, double y);
    void fingerUp(int64_t finger, double x, double y);
    // A zoom gesture by factor (the mouse wheel on a desktop).
    void zoom(double x, double y, double factor);
    void keyDown(uint32_t keyCode, uint32_t charCode, bool shift = false, bool ctrl = false, bool alt = false,
                 bool repeat = false);
    void keyUp(uint32_t keyCode, uint32_t charCode, bool shift = false, bool ctrl = false, bool alt = false);
    void textInput(const std::string& text);
    void textEditing(const std::string& composition, int cursor);

    // The topmost target under a stage point (the stage when nothing else is hit).
    DisplayObjectPtr hitTest(double x, double y) const;

    // Dispatches to the target and its ancestors up to the stage, stoppable.
    static void dispatchBubbling(const DisplayObjectPtr& target, Event& event);

private:
    void pointerDownAt(double x, double y, int touchId, bool primary, bool asPointer, bool asTouch);
    void pointerMoveAt(double x, double y, int touchId, bool primary, bool asPointer, bool asTouch);
    void pointerUpAt(double x, double y, int touchId, bool primary, bool asPointer, bool asTouch);
    // Hit-tests, updates what the pointer (or finger) is over and dispatches; returns the target.
    DisplayObjectPtr deliver(EventType type, double x, double y, int touchId, bool primary, bool pointer);
    void updateOver(int touchId, const DisplayObjectPtr& now, double x, double y, bool asPointer, bool asTouch);
    void dispatchKey(EventType type, uint32_t keyCode, uint32_t charCode, bool shift, bool ctrl, bool alt, bool repeat);
    void dispatchToFocus(Event& event);
    Event pointerEvent(EventType type, double x, double y, int touchId, bool primary) const;

    struct Finger {
        int touchId;
        double x, y;
    };
    Stage& stage_;
    std::map<int, std::weak_ptr<DisplayObject>> downTarget_;  // by touch id
    std::map<int, std::weak_ptr<DisplayObject>> overTarget_;
    std::map<int64_t, Finger> fingers_;
    int nextTouchId_ = 1;
    int64_t primaryFinger_ = -1;
    bool mouseDown_ = false;
    double pinchDistance_ = 0;
    Point pinchCentre_;
};

}  // namespace rt

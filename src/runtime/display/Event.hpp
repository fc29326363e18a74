#pragma once

#include <cstdint>
#include <string>

namespace rt {

class DisplayObject;

enum class EventType {
    // Pointer (mouse, or the primary finger in gesture mode). Bubble to the stage.
    PointerDown,
    PointerUp,
    PointerMove,
    Click,        // down and up on the same target
    PointerOver,  // the pointer moved onto the target (bubbles)
    PointerOut,   // the pointer left the target (bubbles)
    // Touch points, per finger, only in touch-point input mode. Bubble.
    TouchBegin,
    TouchEnd,
    TouchMove,
    TouchOver,
    TouchOut,
    // Gestures, only in gesture input mode; dispatched to the target under the gesture. Bubble.
    Zoom,  // scaleX, scaleY: the factor since the previous zoom event
    Pan,   // offsetX, offsetY: the move since the previous pan event
    // Keyboard, to the focused object (or the stage), bubbling.
    KeyDown,
    KeyUp,
    TextInput,    // text: committed text
    TextEditing,  // text: the input method's composition; cursor: caret in it (characters)
    FocusIn,
    FocusOut,
    // Stage only.
    EnterFrame,
    Deactivate,  // the application went to the background
    Activate,    // the application came back
};

struct Event {
    explicit Event(EventType t) : type(t) {}

    EventType type;
    DisplayObject* target = nullptr;         // where the event was dispatched
    DisplayObject* currentTarget = nullptr;  // whose listener runs now
    double stageX = 0, stageY = 0;           // pointer or touch position in stage pixels
    double localX = 0, localY = 0;           // the same in currentTarget's coordinates
    int touchPointId = 0;
    bool isPrimaryTouchPoint = true;
    double scaleX = 1, scaleY = 1;    // Zoom
    double offsetX = 0, offsetY = 0;  // Pan
    uint32_t keyCode = 0;             // standard key code (A = 65, left arrow = 37, ...)
    uint32_t charCode = 0;            // Unicode of the character the key types, 0 when none
    bool shiftKey = false, ctrlKey = false, altKey = false;
    bool repeat = false;  // KeyDown sent again while the key is held
    std::string text;  // TextInput, TextEditing
    int cursor = 0;    // TextEditing

    void stopPropagation() { stopped_ = true; }
    bool propagationStopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

}  // namespace rt

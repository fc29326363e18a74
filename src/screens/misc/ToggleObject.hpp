#pragma once

#include <functional>
#include <memory>
#include <span>

#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

// A radio-style toggle: up (off) or down (on), each with its picture and, when
// a label is given, its label (white on the up picture, black on the down
// one). A click on an active toggle that is up puts it down, stops its taking
// clicks and calls the callback; the owner of a group untoggles the others.
class ToggleObject : public rt::Container {
public:
    using Callback = std::function<void(ToggleObject&)>;

    // labelSize: the label's size in pixels; 0: half the picture's height,
    // shrunk to keep as much room from the button's ends as above and below.
    ToggleObject(BitmapSequenceItemPtr upState, BitmapSequenceItemPtr downState, Callback callback,
                 const DisplayableText& label = DisplayableText(), int tag = 0, double labelSize = 0);

    // One size for the labels of a group of toggles on the same picture: the
    // size at which the widest of them fits (as above), at most half the
    // picture's height.
    static double sharedLabelSize(std::span<const DisplayableText> labels, const BitmapSequenceItemPtr& picture);

    // Full opacity; takes clicks only when up.
    void activate();
    // Half opacity; no clicks.
    void deactivate();
    // Up; takes clicks again while active.
    void untoggle();
    // Down; whether it takes clicks is left as it was.
    void toggle();
    virtual void remove();

    bool isToggled() const { return _toggled; }
    bool isActive() const { return _active; }
    bool isListening() const { return _listening; }
    const BitmapSequenceItemPtr& shownState() const { return _shown; }
    // The label on show, or null without a label.
    const std::shared_ptr<TextDisplay>& shownLabel() const { return _shownLabel; }

    int tag = 0;

protected:
    virtual void onClick(rt::Event& e);

    Callback _callback;
    bool _toggled = false;

private:
    void show(const BitmapSequenceItemPtr& picture, const std::shared_ptr<TextDisplay>& label);

    rt::Connection _click;
    std::shared_ptr<PictureBitmap> _bitmap;
    BitmapSequenceItemPtr _upState;
    BitmapSequenceItemPtr _downState;
    std::shared_ptr<TextDisplay> _upLabel;
    std::shared_ptr<TextDisplay> _downLabel;
    bool _withLabel = false;
    bool _active = false;
    bool _listening = false;
    bool _removed = false;
    BitmapSequenceItemPtr _shown;
    std::shared_ptr<TextDisplay> _shownLabel;
};

using ToggleObjectPtr = std::shared_ptr<ToggleObject>;

}  // namespace zandrel

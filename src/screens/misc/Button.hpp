#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/misc/PictureBitmap.hpp"

namespace zandrel {

// A two-picture button: the down picture while pressed, the up picture
// otherwise. A press followed by a release over it calls the callback with
// the button; moving off while pressed cancels the press for good. It starts
// inactive (half opacity, deaf) until activate.
class Button : public rt::Container {
public:
    using Callback = std::function<void(Button&)>;

    Button(BitmapSequenceItemPtr upState, BitmapSequenceItemPtr downState, Callback callback, int tag = 0);
    ~Button() override;

    // Listens for a press; full opacity. An active button stays as it is.
    virtual void activate();
    // Half opacity and deaf; a press in progress is abandoned (the picture
    // shown stays).
    virtual void deactivate();
    // Stops listening, detaches the button and drops its pictures and
    // callback; it is not used afterwards.
    virtual void remove();

    bool isActive() const { return _state != State::Inactive; }
    bool isPressed() const { return _state == State::Pressed; }
    bool isRemoved() const { return _removed; }
    // The picture on show.
    const BitmapSequenceItemPtr& shownState() const { return _shown; }
    const BitmapSequenceItemPtr& upState() const { return _upState; }
    const BitmapSequenceItemPtr& downState() const { return _downState; }

    int tag = 0;

protected:
    // Subclasses call the base first, then add their own effect.
    virtual void onMouseDown(rt::Event& e);
    virtual void onMouseOut(rt::Event& e);
    virtual void onMouseUp(rt::Event& e);

    std::shared_ptr<PictureBitmap> _bitmapDisplay;
    BitmapSequenceItemPtr _upState;
    BitmapSequenceItemPtr _downState;
    Callback _callback;

private:
    enum class State { Inactive, Listening, Pressed };
    void showState(const BitmapSequenceItemPtr& item);
    void watchStageRelease(bool on);

    State _state = State::Inactive;
    BitmapSequenceItemPtr _shown;
    bool _removed = false;
    std::vector<rt::Connection> _listeners;
    rt::Connection _stageRelease;
};

using ButtonPtr = std::shared_ptr<Button>;

}  // namespace zandrel

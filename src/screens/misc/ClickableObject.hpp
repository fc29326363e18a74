#pragma once

#include <functional>
#include <memory>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "screens/misc/ActiveWidget.hpp"
#include "screens/misc/PictureBitmap.hpp"

namespace zandrel {

// A one-picture click target. A click calls the callback with the object,
// then the object pulses to 1.1 times its size and back (0.1 s each way).
// It starts inactive (half opacity, deaf) until activate.
class ClickableObject : public ActiveWidget {
public:
    using Callback = std::function<void(ClickableObject&)>;

    ClickableObject(BitmapSequenceItemPtr picture, Callback callback, int tag = 0);

    // Stops the pulse and the listening, detaches it and drops the callback.
    virtual void remove();

    // Shows another picture (subclasses that change content).
    void setPicture(const BitmapSequenceItemPtr& picture);

    int tag = 0;

protected:
    Callback _callback;

private:
    void onClick();

    rt::Connection _click;
    std::shared_ptr<PictureBitmap> _bitmap;
};

using ClickableObjectPtr = std::shared_ptr<ClickableObject>;

}  // namespace zandrel

#pragma once

#include "screens/misc/ToggleObject.hpp"

namespace zandrel {

// An on/off switch: every click flips it and then calls back; `state` is
// already the new one in the callback.
class ToggleSwitchObject : public ToggleObject {
public:
    using ToggleObject::ToggleObject;

    // True while switched on (down).
    bool state() const { return _toggled; }

protected:
    void onClick(rt::Event& e) override;
};

using ToggleSwitchObjectPtr = std::shared_ptr<ToggleSwitchObject>;

}  // namespace zandrel

#include "screens/misc/ToggleSwitchObject.hpp"

namespace zandrel {

void ToggleSwitchObject::onClick(rt::Event&) {
    // Keeps taking clicks in both states.
    if (_toggled)
        untoggle();
    else
        toggle();
    if (auto call = _callback) call(*this);
}

}  // namespace zandrel

#pragma once

#include "runtime/display/Container.hpp"

namespace zandrel {

// A widget the player can use only while it is active: it starts inactive
// (half opacity, deaf), and once removed it stays as it is.
class ActiveWidget : public rt::Container {
public:
    void activate();
    void deactivate();
    bool isActive() const { return _active; }

protected:
    static constexpr double INACTIVE_ALPHA = 0.5;

    ActiveWidget() { alpha = INACTIVE_ALPHA; }
    // Inactive for good.
    void markRemoved() {
        _removed = true;
        _active = false;
    }
    bool isRemovedWidget() const { return _removed; }

private:
    bool _active = false;
    bool _removed = false;
};

}  // namespace zandrel

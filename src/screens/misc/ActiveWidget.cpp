/*
 * Switches the active flag and opacity together; after removal both calls do nothing.
 */
#include "screens/misc/ActiveWidget.hpp"

namespace zandrel {

void ActiveWidget::activate() {
    if (_removed) return;
    _active = true;
    alpha = 1;
}

void ActiveWidget::deactivate() {
    if (_removed) return;
    _active = false;
    alpha = INACTIVE_ALPHA;
}

}  // namespace zandrel

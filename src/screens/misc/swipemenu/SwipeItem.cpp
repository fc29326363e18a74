/*
 * Default card behaviour: showing an entry does nothing, and removal ends tweens and detaches it.
 */
#include "screens/misc/swipemenu/SwipeItem.hpp"

#include "runtime/tween/Tween.hpp"

namespace zandrel {

SwipeItem::SwipeItem(const std::any&) {}

SwipeItem::~SwipeItem() = default;

void SwipeItem::update(const std::any&) {}

void SwipeItem::remove() {
    rt::Tween::teardown(*this);
}

}  // namespace zandrel

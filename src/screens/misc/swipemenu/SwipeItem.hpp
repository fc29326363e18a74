#pragma once

#include <any>

#include "runtime/display/Container.hpp"

namespace zandrel {

// One card of a swipe carousel; subclasses hold the widgets of an entry.
class SwipeItem : public rt::Container {
public:
    // The carousel hands both of its items its own init data; the base ignores it.
    explicit SwipeItem(const std::any& initData = {});
    ~SwipeItem() override;

    // Shows one entry of the carousel's list: a pointer to the list's element
    // (const T* for a list of T), or nothing. Empty in the base.
    virtual void update(const std::any& entry = {});
    // Detaches the item. Subclasses call it and free their own widgets.
    virtual void remove();
};

}  // namespace zandrel

#pragma once

#include <any>
#include <functional>
#include <memory>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"

namespace zandrel {

// One page of a tab set: its background picture and whatever a subclass
// builds on it in generateTab. Only the front page is active and takes input;
// subclasses report to the callback only while _active.
class TabItem : public rt::Container {
public:
    // What a page reports: an index, or a record of the subclass's own.
    using Callback = std::function<void(const std::any& value)>;

    TabItem();
    ~TabItem() override;

    // Adds the picture with its registration point on the page's origin,
    // keeps the callback, marks the page inactive and calls generateTab. The
    // tab set calls it once, right after making the page.
    void init(BitmapSequenceItemPtr picture, Callback callback);
    // Returns the page to its initial content; empty in the base.
    virtual void reset();
    // Active, and the page and its children react to the pointer.
    virtual void enableAll();
    // Inactive, and the page ignores the pointer.
    virtual void disableAll();
    // Detaches the page and drops the callback; subclasses call it and free their widgets.
    virtual void remove();

    bool isActive() const { return _active; }

protected:
    // Builds the page's content; empty in the base.
    virtual void generateTab();

    Callback _callback;
    bool _active = false;
};

}  // namespace zandrel

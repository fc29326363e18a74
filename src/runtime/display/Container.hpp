#pragma once

#include <vector>

#include "runtime/display/DisplayObject.hpp"

namespace rt {

// A display object with children, drawn in order: the last child is on top.
class Container : public DisplayObject {
public:
    ~Container() override;

    // Whether the children can be pointer targets. When false, a hit on any
    // descendant makes this container the target.
    bool pointerChildren = true;

    // Adds on top; a child of another container is moved here.
    void addChild(const DisplayObjectPtr& child);
    void addChildAt(const DisplayObjectPtr& child, int index);
    void removeChild(const DisplayObject* child);
    void removeChildAt(int index);
    void removeChildren();
    // Moves a child to the given index (numChildren() - 1 is the top).
    void setChildIndex(const DisplayObject* child, int index);
    void moveToTop(const DisplayObject* child);

    int numChildren() const { return static_cast<int>(children_.size()); }
    const DisplayObjectPtr& childAt(int index) const { return children_.at(static_cast<size_t>(index)); }
    int childIndex(const DisplayObject* child) const;  // -1 when not a child
    DisplayObjectPtr childByName(const std::string& name) const;
    // The first object of that name below this one, depth first (null when none).
    DisplayObjectPtr descendantByName(const std::string& name) const;
    // True for this container itself and every descendant.
    bool contains(const DisplayObject* object) const;
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    bool isInteractive() const override { return true; }
    Container* asContainer() override { return this; }
    const Container* asContainer() const override { return this; }

private:
    std::vector<DisplayObjectPtr> children_;
};

using ContainerPtr = std::shared_ptr<Container>;

}  // namespace rt

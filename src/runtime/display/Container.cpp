/*
 * Keeps an ordered list of children and the parent pointers that mirror it. The list holds shared
 * ownership while parent_ is a plain pointer, so each change to membership must update both.
 * Adding goes through addChildAt, which first detaches the child from its old parent.
 */
#include "runtime/display/Container.hpp"

#include <algorithm>
#include <stdexcept>

namespace rt {

Container::~Container() {
    // A child may live on through references held elsewhere and must not keep a pointer to this
    // container.
    for (auto& child : children_) child->parent_ = nullptr;
}

// A child already here is taken out before it is inserted again, so the top index is one lower:
// with three children, re-adding one uses index 2.
void Container::addChild(const DisplayObjectPtr& child) { addChildAt(child, numChildren() - (child->parent_ == this ? 1 : 0)); }

void Container::addChildAt(const DisplayObjectPtr& child, int index) {
    if (!child || child.get() == this) throw std::invalid_argument("addChildAt: a container cannot hold itself or null");
    // Runs before anything is changed, so a refused call leaves the tree as it was.
    if (const Container* asC = child->asContainer(); asC && asC->contains(this))
        throw std::invalid_argument("addChildAt: a container cannot hold one of its ancestors");
    DisplayObjectPtr keep = child;  // removing it from its old parent must not free it
    if (child->parent_) child->parent_->removeChild(child.get());
    // Clamped only now because the removal may have shortened this very list.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
    keep->parent_ = this;
}

void Container::removeChild(const DisplayObject* child) {
    int i = childIndex(child);
    if (i >= 0) removeChildAt(i);
}

void Container::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return;
    // Keeps the child alive past the erase, so parent_ can still be cleared.
    DisplayObjectPtr child = children_[static_cast<size_t>(index)];
    children_.erase(children_.begin() + index);
    child->parent_ = nullptr;
}

void Container::removeChildren() {
    std::vector<DisplayObjectPtr> old;
    // The container is already empty when the old children are released.
    old.swap(children_);
    for (auto& child : old) child->parent_ = nullptr;
}

void Container::setChildIndex(const DisplayObject* child, int index) {
    int i = childIndex(child);
    if (i < 0) return;
    DisplayObjectPtr keep = children_[static_cast<size_t>(i)];
    children_.erase(children_.begin() + i);
    // The index counts positions after the removal, so numChildren() here means the top.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
}

void Container::moveToTop(const DisplayObject* child) { setChildIndex(child, numChildren() - 1); }

int Container::childIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

DisplayObjectPtr Container::childByName(const std::string& name) const {
    for (const auto& child : children_)
        if (child->name == name) return child;
    return nullptr;
}

DisplayObjectPtr Container::descendantByName(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->name == name) return child;
        // A child's whole subtree is searched before its next sibling.
        if (const auto* box = dynamic_cast<const Container*>(child.get()))
            if (auto found = box->descendantByName(name)) return found;
    }
    return nullptr;
}

bool Container::contains(const DisplayObject* object) const {
    for (const DisplayObject* o = object; o; o = o->parent())
        if (o == this) return true;
    return false;
}

}  // namespace rt

#pragma once

namespace zandrel {

template <class Derived, class Access>
class ProcessWide;

// The key to the public constructor of a class that only makes itself (its
// instance() or start()): only `Owner` and its ProcessWide base can make the
// tag, and `{}` cannot stand for it, so `Owner x{{}}` does not compile
// anywhere else.
template <class Owner>
class ConstructionTag {
    friend Owner;
    friend ProcessWide<Owner, Owner>;
    friend ProcessWide<Owner, const Owner>;
    explicit ConstructionTag() = default;
};

}  // namespace zandrel

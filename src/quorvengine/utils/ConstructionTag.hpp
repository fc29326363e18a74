#pragma once

namespace zandrel {

// The key to the public constructor of a class that only makes itself (its
// instance() or start()): only `Owner` can make the tag, and `{}` cannot
// stand for it, so `Owner x{{}}` does not compile anywhere else.
template <class Owner>
class ConstructionTag {
    friend Owner;
    explicit ConstructionTag() = default;
};

}  // namespace zandrel

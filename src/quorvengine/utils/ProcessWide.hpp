#pragma once

#include "quorvengine/utils/ConstructionTag.hpp"

namespace zandrel {

// The base of a class with one object for the whole process, made on first
// use by instance() (as `Access`, so a catalogue can be handed out read-only).
// The derived class's constructor takes the private Enforcer, so no other code
// can make a second one; none can be copied.
template <class Derived, class Access = Derived>
class ProcessWide {
public:
    static Access& instance() {
        static Access object{Enforcer{}};
        return object;
    }

    ProcessWide(const ProcessWide&) = delete;
    ProcessWide& operator=(const ProcessWide&) = delete;

protected:
    using Enforcer = ConstructionTag<Derived>;

    ProcessWide() = default;
    ~ProcessWide() = default;
};

}  // namespace zandrel

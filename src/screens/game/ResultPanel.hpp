#pragma once

#include "runtime/display/DisplayFwd.hpp"

namespace zandrel {

class ScoreTracker;

// What the performance screen asks of the panel that closes a run: opened
// at each song end over the screen's parent, removed with the screen.
class ResultPanel {
public:
    virtual ~ResultPanel() = default;
    virtual void show(rt::Container& parent, const ScoreTracker& tracker) = 0;
    virtual void remove() = 0;
};

}  // namespace zandrel

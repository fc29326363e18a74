#pragma once

#include <memory>

#include "runtime/display/DisplayFwd.hpp"

namespace zandrel {

class ScoreTracker;

// What the performance screen asks of the panel that closes a run: opened
// at each song end over the screen's parent, removed with the screen. The
// panels share how they come and go and how their rank appears.
class ResultPanel {
public:
    static constexpr double GROW_SECONDS = 0.7;
    static constexpr double BADGE_DELAY = 1.5;
    static constexpr double BADGE_SECONDS = 0.5;

    virtual ~ResultPanel() = default;
    virtual void show(rt::Container& parent, const ScoreTracker& tracker) = 0;
    virtual void remove() = 0;
    // Shrinks the open panel away; a closed one stays as it is.
    void hide();

    bool isOpen() const { return _open; }
    const std::shared_ptr<rt::Container>& main() const { return _main; }

protected:
    // Dims the parent, puts the panel on top and grows it from nothing (back easing).
    static void growOver(rt::Container& parent, const std::shared_ptr<rt::Container>& panel);
    // Takes the dimming away and shrinks the panel to nothing, then detaches it.
    static void shrinkAway(const std::shared_ptr<rt::Container>& panel);
    // The rank's badge grows in and its remark fades in once the count-up has run a while.
    static void revealRank(const std::shared_ptr<rt::Container>& badge, const std::shared_ptr<rt::TextField>& remark);

    bool _open = false;
    std::shared_ptr<rt::Container> _main;
};

}  // namespace zandrel

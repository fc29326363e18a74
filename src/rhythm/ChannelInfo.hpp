#pragma once

namespace zandrel {

// One lane, in the note layer's space (origin at the bottom centre of the
// screen, y negative up the screen).
struct ChannelInfo {
    int startX = 0;  // where a note enters
    int startY = 0;
    int targetX = 0;  // where it should be tapped
    int targetY = 0;
    int id = 0;               // lane number 1 to 4, a chart entry's ch
    double startScale = 1;    // a note's scale at the start point; 1 at the target
};

}  // namespace zandrel

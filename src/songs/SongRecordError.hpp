#pragma once

#include <stdexcept>

namespace zandrel {

// A song record that cannot be turned into a song: no list of loops, a loop
// whose sound is not in the catalogue, or a start outside the timeline. The
// message can be shown to the player's screen as the reason.
struct SongRecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace zandrel

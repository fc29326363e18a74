#pragma once

namespace zandrel {

// Which tutorial a screen has: the clip of its pages, and the profile's key
// that tells whether the player has seen it.
struct TutorialPages {
    const char* clip;
    const char* key;
};

}  // namespace zandrel

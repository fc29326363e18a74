#pragma once

#include <string>

namespace rt {

// Where the game's files are: generated files in the build tree first, then
// the sources, then an assets folder next to the program.
class Assets {
public:
    // The full path of `relative` (for example "art/MapPopUpBG.svg"), or the
    // path it would have in the source tree when it exists nowhere. A path
    // that could leave the assets folder (absolute, or with a ".." component)
    // gives the empty string, which opens nothing.
    static std::string path(const std::string& relative);
    static bool exists(const std::string& relative);
};

}  // namespace rt

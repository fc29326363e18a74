#pragma once

#include <string>

namespace rt {

// Where the game's files are. An installed copy (a share/zandrel folder
// beside the program's bin folder) reads only its own files, so that a build
// tree on the same machine never stands in for one of them. Otherwise:
// generated files in the build tree first, then the sources, then an assets
// folder next to the program.
class Assets {
public:
    // The full path of `relative` (for example "art/MapPopUpBG.svg"), or the
    // path it would have in the installed copy or the source tree when it
    // exists nowhere. A path that could leave the assets folder (absolute, or
    // with a ".." component) gives the empty string, which opens nothing.
    static std::string path(const std::string& relative);
    static bool exists(const std::string& relative);
    // The first file of the installed copy's list (kListedFiles) that is not
    // there as a readable file, as a full path; empty when all are, or when
    // the program runs from a build tree.
    static std::string missingInstalledFile();

    static constexpr const char* kListedFiles = "installed-files";
};

}  // namespace rt

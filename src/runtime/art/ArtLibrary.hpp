#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/art/ArtError.hpp"
#include "runtime/art/Clip.hpp"

namespace rt {

// The game's art by name: assets/art/<Name>.svg or assets/art/<Name>.clip.json
// (assets/README.md describes both). Each file is parsed once and kept; every
// load gives a new clip, stopped on frame 1, over the shared document.
class ArtLibrary {
public:
    // Throws ArtError, naming the file, for an unknown name or a bad file.
    static std::shared_ptr<Clip> load(const std::string& name);
    // The same for a file given by its path (art outside the game's assets);
    // the parts a clip file names are looked up beside it first.
    static std::shared_ptr<Clip> loadFile(const std::string& path);
    static bool exists(const std::string& name);
    // The file the name loads now; throws as load does.
    static std::string fileOf(const std::string& name);
    // The SVG file parsed afresh for this caller alone, outside the kept
    // documents, so that a worker thread may load it; null for a clip file
    // (its parts go through the kept documents) and for art with text (its
    // fonts are shared). Throws ArtError for a bad file.
    static std::shared_ptr<Clip> loadAlone(const std::string& path);
    // A folder whose art is found before the game's own (tests point it at
    // small fixture art); empty, the default, for none.
    static void setSearchFolder(const std::string& folder);
    // Forgets every parsed document (clips already made keep theirs).
    static void clearCache();
    // Counts the changes of what a name loads (search folder, cache cleared):
    // whoever keeps pictures of art by name drops them when it moves.
    static uint64_t generation();
};

}  // namespace rt

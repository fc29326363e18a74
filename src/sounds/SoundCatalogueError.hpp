#pragma once

#include <stdexcept>

namespace zandrel {

// A sound or chart file of the catalogue is missing or unreadable; the
// message names the file. Raised when the catalogue is first built.
struct SoundCatalogueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace zandrel

#pragma once

#include <stdexcept>
#include <string>

namespace rt {

// Art that cannot be loaded: an unknown name, or a file that is malformed or
// that the renderer refuses. The message names the file.
class ArtError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rt

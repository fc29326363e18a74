#pragma once

#include <stdexcept>
#include <string>

namespace zandrel {

// Screen data that is not the request the screen expects: a field missing or
// of the wrong type, or flags that contradict each other. The message names
// the request and the field.
class ScreenRequestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zandrel

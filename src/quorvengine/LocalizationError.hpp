#pragma once

#include <stdexcept>
#include <string>

namespace zandrel {

// The text table cannot be used: missing, unreadable or not well-formed XML.
// The message names the file and, for a syntax error, the line.
class LocalizationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zandrel

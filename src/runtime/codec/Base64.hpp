#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// Base64 with the standard alphabet and "=" padding.
class Base64 {
public:
    // With `lineLength` > 0 a line feed follows every `lineLength` output
    // characters, also after the last group when the output ends on a full line.
    static std::string encode(std::string_view bytes, std::size_t lineLength = 0);
};

}  // namespace rt

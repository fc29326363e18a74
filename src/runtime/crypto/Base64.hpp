#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rt {

// Base64 with the standard alphabet (A-Z, a-z, 0-9, "+", "/") and "=" filling
// an incomplete last group, as the game server stores it.
class Base64 {
public:
    // A line feed follows every 76 output characters, also after the last
    // group when the output length is a multiple of 76.
    static std::string encode(std::string_view bytes);

    // Characters that are neither in the alphabet nor "=" (line breaks,
    // spaces) are skipped. Decoding ends with the first group that holds
    // "=", and whatever follows it is ignored. Throws Base64Error when the
    // text ends inside a group, or when "=" stands anywhere but as the last
    // one or two characters of a group ("xx==" or "xxx=").
    static std::string decode(std::string_view text);
};

class Base64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rt

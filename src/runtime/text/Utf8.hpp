#pragma once

#include <string>

namespace rt::utf8 {

// Code points of UTF-8 text; a malformed sequence reads as one U+FFFD per byte.
std::u32string decode(const std::string& text);
std::string encode(const std::u32string& text);
std::string encode(char32_t c);
// The number of code points.
size_t length(const std::string& text);

}  // namespace rt::utf8

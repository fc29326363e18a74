#pragma once

#include <string>
#include <string_view>

namespace rt {

// Message digests of byte strings, written as lower-case hexadecimal.
class Digest {
public:
    static std::string md5Hex(std::string_view bytes);   // 32 characters
    static std::string sha1Hex(std::string_view bytes);  // 40 characters
};

}  // namespace rt

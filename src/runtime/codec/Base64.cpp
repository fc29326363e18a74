/*
 * Turns each three bytes into four characters, passing every one through a helper that counts
 * columns and breaks lines.
 */
#include "runtime/codec/Base64.hpp"

namespace rt {

std::string Base64::encode(std::string_view bytes, std::size_t lineLength) {
    static const char* const alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    const std::size_t groups = (bytes.size() + 2) / 3;
    // An upper bound: 10 bytes give 16 characters, and with lines of 8 this reserves 3 feeds where
    // 2 are written.
    out.reserve(groups * 4 + (lineLength ? groups * 4 / lineLength + 1 : 0));
    std::size_t column = 0;
    auto put = [&](char c) {
        out.push_back(c);
        if (lineLength && ++column == lineLength) {
            out.push_back('\n');
            column = 0;
        }
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        // Bytes fill v from the top, missing ones count as zero: "M" gives indexes 19 and 16, then
        // padding, so "TQ==".
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        put(alphabet[(v >> 18) & 63]);
        put(alphabet[(v >> 12) & 63]);
        put(n > 1 ? alphabet[(v >> 6) & 63] : '=');
        put(n > 2 ? alphabet[v & 63] : '=');
    }
    return out;
}

}  // namespace rt

/*
 * Converts between bytes and Base64 text, four characters for each three bytes. encode() handles
 * whole groups first and pads the rest; decode() looks characters up in a table built at compile
 * time and gathers four useful ones before it writes bytes. The two marker values in that table
 * are negative, so they cannot be mistaken for a 6-bit value.
 */
#include "runtime/crypto/Base64.hpp"

#include <array>
#include <cstdint>

namespace rt {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t LINE_LENGTH = 76;
constexpr int8_t PAD = -2;
constexpr int8_t SKIP = -1;

constexpr std::array<int8_t, 256> decodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& entry : table) entry = SKIP;
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(ALPHABET[i])] = static_cast<int8_t>(i);
    table['='] = PAD;
    return table;
}

constexpr std::array<int8_t, 256> DECODE = decodeTable();

}  // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string out;
    size_t chars = (bytes.size() + 2) / 3 * 4;
    // Exact, since a feed follows only full lines: 57 bytes make 76 characters and one feed, 77 in
    // all.
    out.reserve(chars + chars / LINE_LENGTH);
    size_t column = 0;
    auto put = [&](char c) {
        out.push_back(c);
        if (++column == LINE_LENGTH) {
            out.push_back('\n');
            column = 0;
        }
    };
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                     static_cast<uint8_t>(bytes[i + 2]);
        // n holds 24 bits, so the top six need no mask.
        put(ALPHABET[n >> 18]);
        put(ALPHABET[n >> 12 & 63]);
        put(ALPHABET[n >> 6 & 63]);
        put(ALPHABET[n & 63]);
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        put(ALPHABET[n >> 18]);
        put(ALPHABET[n >> 12 & 63]);
        // One byte left gives two characters and "==", two bytes give three and "=".
        put(rest == 2 ? ALPHABET[n >> 6 & 63] : '=');
        put('=');
    }
    return out;
}

std::string Base64::decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    int8_t group[4];
    int filled = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        int8_t value = DECODE[static_cast<uint8_t>(text[i])];
        // Skipped characters take no place in the group, so a line break may fall inside one.
        if (value == SKIP) continue;
        group[filled++] = value;
        if (filled < 4) continue;
        filled = 0;

        // Checked before any shifting, because a negative marker cast to unsigned would set the
        // high bits of n.
        if (group[0] == PAD || group[1] == PAD || (group[2] == PAD && group[3] != PAD)) {
            throw Base64Error("Base64 text has a misplaced \"=\" in the group ending at character " +
                              std::to_string(i + 1));
        }
        // For "TWE=" the values 19 and 22 give 77, "M"; adding 4 from the third character gives
        // 97, "a", and the padding ends the decoding there.
        uint32_t n = static_cast<uint32_t>(group[0]) << 18 | static_cast<uint32_t>(group[1]) << 12;
        out.push_back(static_cast<char>(n >> 16));
        if (group[2] == PAD) return out;
        n |= static_cast<uint32_t>(group[2]) << 6;
        out.push_back(static_cast<char>(n >> 8 & 0xFF));
        if (group[3] == PAD) return out;
        n |= static_cast<uint32_t>(group[3]);
        out.push_back(static_cast<char>(n & 0xFF));
    }
    // Text that runs out without padding lands here: "TWFuTW" decodes one group, then throws with
    // 2 of 4 characters.
    if (filled != 0) {
        throw Base64Error("Base64 text ends in the middle of a group (" + std::to_string(filled) +
                          " of 4 characters)");
    }
    return out;
}

}  // namespace rt

#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zandrel {

// The profile's local form: a Lempel-Ziv-Welch coder over byte values whose
// output is a sequence of 16-bit codes, one unit per code. Codes 0 to 255 are
// single bytes; phrases are numbered from 256 in order of definition, never
// removed. Once all 65,536 codes exist no further phrase is defined, so a
// code never wraps and every text of any length comes back unchanged.
class LZW {
public:
    static constexpr uint32_t CODE_LIMIT = 65536;

    static std::u16string compress(std::string_view plain);
    // Throws LZWError for a sequence compress cannot have written: a first
    // code above 255 or a code above the next one to be defined.
    static std::string decompress(std::u16string_view compressed);

    // The stored form of the codes: each unit as two bytes, low byte first
    // (UTF-16LE code units, but any unit value is allowed, unpaired
    // surrogates included), so no text layer can reject or change them.
    static std::string toBytes(std::u16string_view units);
    // Throws LZWError for an odd number of bytes.
    static std::u16string fromBytes(std::string_view bytes);
};

class LZWError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zandrel

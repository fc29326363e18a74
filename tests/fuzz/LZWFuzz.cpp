// The stored profile as the codec reads it back: any bytes either fail with
// LZWError or decode to a text; and any text survives compress/decompress.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/LZW.hpp"

using zandrel::LZW;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::u16string units = LZW::fromBytes(bytes);
        if (LZW::toBytes(units) != bytes) std::abort();
        std::string text = LZW::decompress(units);
        if (LZW::decompress(LZW::compress(text)) != text) std::abort();
    } catch (const zandrel::LZWError&) {
    }
    std::u16string codes = LZW::compress(bytes);
    if (LZW::decompress(codes) != bytes) std::abort();
    if (LZW::decompress(LZW::fromBytes(LZW::toBytes(codes))) != bytes) std::abort();
    return 0;
}

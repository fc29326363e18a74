// Downloaded Base64 text: any input either fails with Base64Error or decodes
// to bytes that encode and decode back; any bytes encode to 76-column lines
// that decode back to them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/crypto/Base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    try {
        std::string bytes = rt::Base64::decode(input);
        if (rt::Base64::decode(rt::Base64::encode(bytes)) != bytes) std::abort();
    } catch (const rt::Base64Error&) {
    }
    std::string text = rt::Base64::encode(input);
    size_t column = 0;
    for (char c : text) {
        if (c == '\n') {
            if (column != 76) std::abort();
            column = 0;
        } else if (++column > 76) {
            std::abort();
        }
    }
    if (rt::Base64::decode(text) != input) std::abort();
    return 0;
}

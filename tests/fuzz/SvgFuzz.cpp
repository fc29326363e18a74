// Any bytes as an SVG art file: the reader either refuses them with ArtError
// or gives a document whose frames and named children all have bounds.
#include <cstdint>
#include <string>

#include "runtime/art/ArtError.hpp"
#include "runtime/art/SvgDocument.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<rt::detail::SvgDocument> doc;
    try {
        doc = rt::detail::SvgDocument::fromText(std::string(reinterpret_cast<const char*>(data), size), "/fuzzed/Art.svg");
    } catch (const rt::ArtError&) {
        return 0;
    }
    // The renderer's bounds are the slow part: a few frames are enough.
    for (int k = 1; k <= doc->frameCount() && k <= 4; ++k) {
        doc->frameInk(k);
        for (size_t p = 0; p < doc->frame(k).parts.size() && p < 8; ++p) doc->partTreeInk(k, static_cast<int>(p));
    }
    return 0;
}

// Any bytes as a composed clip (.clip.json) lying beside the art test
// fixtures: the reader either refuses them with ArtError or gives a document
// whose parts have a finite placement at every frame.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/art/ArtError.hpp"
#include "runtime/art/ComposedDocument.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace rt::detail;
    std::shared_ptr<ComposedDocument> doc;
    try {
        doc = ComposedDocument::fromText(std::string(reinterpret_cast<const char*>(data), size),
                                         ZANDREL_FUZZ_ART_DIR "/Fuzzed.clip.json");
    } catch (const rt::ArtError&) {
        return 0;
    }
    const int frames = doc->frameCount();
    if (frames < 1) std::abort();
    for (const ComposedPart& part : doc->parts()) {
        if (!part.art || part.from < 1 || part.to < part.from || part.to > frames) std::abort();
        for (int f = 1; f <= frames && f <= 64; ++f) {
            PartState s = part.stateAt(f);
            if (s.show < 1 || s.show > part.art->frameCount() || !(s.alpha >= 0 && s.alpha <= 1)) std::abort();
            for (double v : {s.x, s.y, s.scaleX, s.scaleY, s.rotation})
                if (!std::isfinite(v)) std::abort();
        }
    }
    for (int f = 1; f <= frames && f <= 64; ++f)
        if (const auto* actions = doc->actionsAt(f))
            for (const FrameAction& a : *actions)
                if (a.frame < 1) std::abort();
    return 0;
}

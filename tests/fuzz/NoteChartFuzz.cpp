// Any bytes as a note chart file: the reader either refuses them with
// SoundCatalogueError or gives a chart that keeps the invariants the note
// feed relies on.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sounds/SoundCatalogueError.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::NoteChartEntry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<NoteChartEntry> chart;
    try {
        chart = zandrel::SoundReference::readChart(std::string(reinterpret_cast<const char*>(data), size), "fuzzed chart");
    } catch (const zandrel::SoundCatalogueError&) {
        return 0;
    }
    for (size_t i = 0; i < chart.size(); ++i) {
        if (chart[i].st < 0 || chart[i].ch < 1 || chart[i].ch > 4) std::abort();
        if (i > 0 && (chart[i].st < chart[i - 1].st)) std::abort();
        for (size_t j = i; j-- > 0 && chart[j].st == chart[i].st;)
            if (chart[j].ch == chart[i].ch) std::abort();
    }
    return 0;
}

#pragma once

#include <functional>
#include <vector>

#include "sounds/NoteChartEntry.hpp"

namespace zandrel {

// The note feed: releases the entries of a chart a lead time ahead of their
// st, each once, in chart order.
class RhythmHandler {
public:
    using ReleaseCallback = std::function<void(const NoteChartEntry&)>;

    // The chart must be sorted by st.
    RhythmHandler(std::vector<NoteChartEntry> chart, ReleaseCallback onRelease);

    // Rewinds to the first entry.
    void init(int leadMs = 1000);
    // Releases every entry whose st - lead lies strictly before the song time.
    void update(int songTimeMs);
    void cleanUp();

private:
    std::vector<NoteChartEntry> _chart;
    ReleaseCallback _onRelease;
    size_t _index = 0;
    int _lead = 1000;
};

}  // namespace zandrel

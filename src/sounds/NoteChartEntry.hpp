#pragma once

namespace zandrel {

// One note of a chart: its time in ms from the start of the sound and its
// lane, 1 to 4. Charts are sorted by st; equal times are a chord on different lanes.
struct NoteChartEntry {
    int st = 0;
    int ch = 1;
    bool operator==(const NoteChartEntry&) const = default;
};

}  // namespace zandrel

/*
 * Walks a sorted chart with one index, handing over each entry as its time comes.
 */
#include "rhythm/RhythmHandler.hpp"

namespace zandrel {

RhythmHandler::RhythmHandler(std::vector<NoteChartEntry> chart, ReleaseCallback onRelease)
    : _chart(std::move(chart)), _onRelease(std::move(onRelease)) {}

void RhythmHandler::init(int leadMs) {
    _index = 0;
    _lead = leadMs;
}

void RhythmHandler::update(int songTimeMs) {
    // With st 5000 and lead 1000, release comes at 4001, not 4000. A late update releases several
    // at once.
    while (_index < _chart.size() && _chart[_index].st - _lead < songTimeMs) {
        const NoteChartEntry& entry = _chart[_index++];
        if (_onRelease) _onRelease(entry);
    }
}

void RhythmHandler::cleanUp() {
    _chart.clear();
    _chart.shrink_to_fit();
    _index = 0;
    _onRelease = nullptr;
}

}  // namespace zandrel

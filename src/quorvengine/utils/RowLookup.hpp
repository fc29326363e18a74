#pragma once

#include <vector>

namespace zandrel {

// Lookups in a catalogue's rows (anything with an `id`, and for the sounds
// and instruments an `instrumentID`), in list order.

// The first row with that id, or null; const when the rows are.
template <class Rows>
auto rowById(Rows& rows, int id) -> decltype(&rows.front()) {
    for (auto& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

// Every row of that instrument type.
template <class Row>
std::vector<const Row*> rowsOfInstrument(const std::vector<Row>& rows, int instrumentType) {
    std::vector<const Row*> out;
    for (const auto& row : rows)
        if (row.instrumentID == instrumentType) out.push_back(&row);
    return out;
}

}  // namespace zandrel

#pragma once

#include <string>
#include <vector>

#include "sounds/NoteChartEntry.hpp"

namespace zandrel {

// One record of the sound catalogue: a loop of one instrument type, or a
// franchise song (instrumentID TALLIMO_SONG).
class SoundData {
public:
    // Reads the length of the asset's file (music/<soundClass>.ogg) without
    // decoding it; throws SoundCatalogueError naming the file when it cannot.
    SoundData(std::string soundClass, int id, int instrumentID, int cost, int levelRequired,
              std::vector<NoteChartEntry> beatList, std::string name = "", std::string description = "");
    // The same with a length already known (ms), for records built without files.
    SoundData(std::string soundClass, int id, int instrumentID, int cost, int levelRequired,
              std::vector<NoteChartEntry> beatList, std::string name, std::string description, double lengthMs);

    // A playing length in ms cut to a whole number and raised to the next
    // multiple of 125 when it is not one.
    static int roundLength(double ms);

    std::string soundClass;  // the sound asset's name
    int id;
    int instrumentID;
    std::string name;         // localisation ids
    std::string description;
    int length;               // ms, a multiple of 125
    int cost;
    int levelRequired;
    std::vector<NoteChartEntry> beatList;
};

}  // namespace zandrel

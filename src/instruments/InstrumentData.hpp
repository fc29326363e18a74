#pragma once

#include <string>

namespace zandrel {

// One buyable instrument model.
struct InstrumentData {
    InstrumentData(std::string displayClass, int instrumentID, int id, int cost, int levelRequired, std::string name,
                   std::string description, int frameNumber = 0)
        : displayClass(std::move(displayClass)),
          instrumentID(instrumentID),
          id(id),
          cost(cost),
          levelRequired(levelRequired),
          frameNumber(frameNumber),
          name(std::move(name)),
          description(std::move(description)) {}

    std::string displayClass;  // the picture clip of every model of the type
    int instrumentID;          // the instrument type, 0 to 5
    int id;                    // 0 to 59
    int cost;
    int levelRequired;         // 1 to 10
    int frameNumber;           // the frame of displayClass that shows this model
    std::string name;          // localisation ids
    std::string description;
};

}  // namespace zandrel

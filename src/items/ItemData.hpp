#pragma once

#include <string>

namespace zandrel {

// One row of the consumable item catalogue.
class ItemData {
public:
    ItemData(std::string displayClass, int id, int cost, int levelRequired, std::string name,
             std::string description, int category, double modifier, int frameNumber = 0);

    // Drops the picture reference.
    void clear();

    std::string displayClass;  // the art holding one frame per item
    int id;
    int cost;                  // price of one unit
    int levelRequired;
    int frameNumber;           // frame of displayClass that pictures the item
    std::string name;          // localisation id
    std::string description;   // localisation id
    int category;              // ItemReference::SCORE, RETRY or RESCUE
    double modifier;           // strength in the unit of the category
};

}  // namespace zandrel

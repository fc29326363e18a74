/*
 * Builds one catalogue row, moving the text arguments into the members to spare a second copy, and
 * lets a row drop its art name while keeping its other values.
 */
#include "items/ItemData.hpp"

#include <utility>

namespace zandrel {

ItemData::ItemData(std::string displayClass, int id, int cost, int levelRequired, std::string name,
                   std::string description, int category, double modifier, int frameNumber)
    : displayClass(std::move(displayClass)),
      id(id),
      cost(cost),
      levelRequired(levelRequired),
      frameNumber(frameNumber),
      name(std::move(name)),
      description(std::move(description)),
      category(category),
      modifier(modifier) {}

void ItemData::clear() { displayClass.clear(); }

}  // namespace zandrel

#include "items/ItemReference.hpp"

namespace zandrel {

ItemReference::ItemReference(Enforcer) {
    // Name and description are localisation ids.
    struct Row {
        const char* name;
        const char* description;
        int category;
        int cost;
        double modifier;
    };
    const Row rows[] = {
        {"vtStr471", "vtStr012", SCORE, 20, 10},  // Square candy
        {"vtStr295", "vtStr235", SCORE, 50, 20},  // Marble candy
        {"vtStr440", "vtStr238", SCORE, 100, 30},  // Round candy
        {"vtStr553", "vtStr509", SCORE, 180, 40},  // Wrapped candy
        {"vtStr232", "vtStr089", SCORE, 300, 50},  // Gumball
        {"vtStr068", "vtStr067", RETRY, 400, 1},  // Brownie
        {"vtStr107", "vtStr108", RETRY, 1000, 2},  // Cupcake
        {"vtStr460", "vtStr241", RETRY, 1800, 3},  // Slice of carrot cake
        {"vtStr091", "vtStr090", RESCUE, 10, 1},  // Chocolate milk
        {"vtStr213", "vtStr504", RESCUE, 25, 2},  // Glass of grape juice
        {"vtStr215", "vtStr344", RESCUE, 50, 4},  // Glass of orange juice
        {"vtStr214", "vtStr311", RESCUE, 90, 6},  // Glass of milk
        {"vtStr369", "vtStr401", RESCUE, 200, 8},  // Jug of grape juice
        {"vtStr371", "vtStr199", RESCUE, 400, 10},  // Jug of orange juice
        {"vtStr370", "vtStr490", RESCUE, 650, 15},  // Jug of lemonade
        {"vtStr372", "vtStr408", RESCUE, 1000, 20},  // Jug of pink lemonade
    };
    int id = 0;
    for (const Row& row : rows) {
        _itemList.emplace_back(ITEM_CLIP, id, row.cost, 0, row.name, row.description, row.category, row.modifier,
                               id + 1);
        ++id;
    }
}

const ItemData* ItemReference::getItemDataByID(int id) const {
    for (auto it = _itemList.rbegin(); it != _itemList.rend(); ++it) {
        if (it->id == id) return &*it;
    }
    return nullptr;
}

}  // namespace zandrel

#include "items/ItemReference.hpp"

namespace zandrel {

ItemReference::ItemReference(Enforcer) {
    struct Row {
        const char* name;
        const char* description;
        int category;
        int cost;
        double modifier;
    };
    const Row rows[] = {
        {LOC_SQCANDY, LOC_SQCANDYDESC, SCORE, 20, 10},
        {LOC_MARBCANDY, LOC_MARBCANDYDESC, SCORE, 50, 20},
        {LOC_ROUNDCANDY, LOC_ROUNDCANDYDESC, SCORE, 100, 30},
        {LOC_WRAPCANDY, LOC_WRAPCANDYDESC, SCORE, 180, 40},
        {LOC_GUMBALL, LOC_GUMBALLDESC, SCORE, 300, 50},
        {LOC_BROWN, LOC_BROWNDESC, RETRY, 400, 1},
        {LOC_CUPCAKE, LOC_CUPCAKEDESC, RETRY, 1000, 2},
        {LOC_CARCAKE, LOC_CARCAKEDESC, RETRY, 1800, 3},
        {LOC_CHOCMILK, LOC_CHOCMILKDESC, RESCUE, 10, 1},
        {LOC_GRAPE, LOC_GRAPEDESC, RESCUE, 25, 2},
        {LOC_ORANGE, LOC_ORANGEDESC, RESCUE, 50, 4},
        {LOC_MILK, LOC_MILKDESC, RESCUE, 90, 6},
        {LOC_PITGRAPE, LOC_PITGRAPEDESC, RESCUE, 200, 8},
        {LOC_PITORANGE, LOC_PITORANGEDESC, RESCUE, 400, 10},
        {LOC_PITLEMON, LOC_PITLEMONDESC, RESCUE, 650, 15},
        {LOC_PITPINKLEMON, LOC_PITPINKLEMONDESC, RESCUE, 1000, 20},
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

#pragma once

#include <vector>

#include "items/ItemData.hpp"
#include "quorvengine/utils/ProcessWide.hpp"

namespace zandrel {

// The catalogue of the 16 consumable items, in id order.
class ItemReference : public ProcessWide<ItemReference> {
public:
    // Item categories; each is also the index of the profile's equipped slot.
    enum : int { SCORE, RETRY, RESCUE };

    static constexpr const char* ITEM_CLIP = "ItemConsumables";

    // Only instance() can make one: the enforcer type is the base's.
    explicit ItemReference(Enforcer);

    // The row with that id, or null (as for -1, the empty slot).
    const ItemData* getItemDataByID(int id) const;
    const std::vector<ItemData>& getItemList() const { return _itemList; }

private:
    std::vector<ItemData> _itemList;
};

}  // namespace zandrel

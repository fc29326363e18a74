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
    static constexpr const char* LOC_SQCANDY = "vtStr471";
    static constexpr const char* LOC_SQCANDYDESC = "vtStr012";
    static constexpr const char* LOC_MARBCANDY = "vtStr295";
    static constexpr const char* LOC_MARBCANDYDESC = "vtStr235";
    static constexpr const char* LOC_ROUNDCANDY = "vtStr440";
    static constexpr const char* LOC_ROUNDCANDYDESC = "vtStr238";
    static constexpr const char* LOC_WRAPCANDY = "vtStr553";
    static constexpr const char* LOC_WRAPCANDYDESC = "vtStr509";
    static constexpr const char* LOC_GUMBALL = "vtStr232";
    static constexpr const char* LOC_GUMBALLDESC = "vtStr089";
    static constexpr const char* LOC_BROWN = "vtStr068";
    static constexpr const char* LOC_BROWNDESC = "vtStr067";
    static constexpr const char* LOC_CUPCAKE = "vtStr107";
    static constexpr const char* LOC_CUPCAKEDESC = "vtStr108";
    static constexpr const char* LOC_CARCAKE = "vtStr460";
    static constexpr const char* LOC_CARCAKEDESC = "vtStr241";
    static constexpr const char* LOC_CHOCMILK = "vtStr091";
    static constexpr const char* LOC_CHOCMILKDESC = "vtStr090";
    static constexpr const char* LOC_GRAPE = "vtStr213";
    static constexpr const char* LOC_GRAPEDESC = "vtStr504";
    static constexpr const char* LOC_ORANGE = "vtStr215";
    static constexpr const char* LOC_ORANGEDESC = "vtStr344";
    static constexpr const char* LOC_MILK = "vtStr214";
    static constexpr const char* LOC_MILKDESC = "vtStr311";
    static constexpr const char* LOC_PITGRAPE = "vtStr369";
    static constexpr const char* LOC_PITGRAPEDESC = "vtStr401";
    static constexpr const char* LOC_PITORANGE = "vtStr371";
    static constexpr const char* LOC_PITORANGEDESC = "vtStr199";
    static constexpr const char* LOC_PITLEMON = "vtStr370";
    static constexpr const char* LOC_PITLEMONDESC = "vtStr490";
    static constexpr const char* LOC_PITPINKLEMON = "vtStr372";
    static constexpr const char* LOC_PITPINKLEMONDESC = "vtStr408";

    std::vector<ItemData> _itemList;
};

}  // namespace zandrel

#include "player/ProfileCatalogue.hpp"

#include "items/ItemReference.hpp"

namespace zandrel {

ProfileCatalogue ProfileCatalogue::defaults() {
    ProfileCatalogue catalogue;
    catalogue.isSound = [](int id) { return (id >= 0 && id <= 93) || (id >= -11 && id <= -1); };
    catalogue.instrumentType = [](int id) { return id >= 0 && id < 60 ? id / 10 : -1; };
    catalogue.itemCategory = [](int id) {
        const ItemData* item = ItemReference::instance().getItemDataByID(id);
        return item ? item->category : -1;
    };
    catalogue.isAchievement = [](int id) { return id >= 1 && id <= 15; };
    return catalogue;
}

}  // namespace zandrel

/*
 * Fills a ProfileCatalogue with lambdas that ask the sound, instrument and item reference
 * singletons about an id.
 */
#include "player/ProfileCatalogue.hpp"

#include "instruments/InstrumentReference.hpp"
#include "items/ItemReference.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

ProfileCatalogue ProfileCatalogue::defaults() {
    ProfileCatalogue catalogue;
    // The singletons are reached when a check is called, not when it is stored, so defaults()
    // itself touches no catalogue.
    catalogue.isSound = [](int id) { return SoundReference::instance().getSoundDataByID(id) != nullptr; };
    catalogue.instrumentType = [](int id) {
        const InstrumentData* model = InstrumentReference::instance().getInstrumentDataByID(id);
        return model ? model->instrumentID : -1;
    };
    catalogue.itemCategory = [](int id) {
        const ItemData* item = ItemReference::instance().getItemDataByID(id);
        return item ? item->category : -1;
    };
    catalogue.isAchievement = [](int id) { return id >= 1 && id <= 15; };
    return catalogue;
}

}  // namespace zandrel

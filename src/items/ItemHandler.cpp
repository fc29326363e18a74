/*
 * Resets the restart and rescue state of a gig, and spends item units through the registered owner
 * before announcing them.
 */
#include "items/ItemHandler.hpp"

#include "items/ItemReference.hpp"

namespace zandrel {

ItemHandler& ItemHandler::instance() {
    static ItemHandler handler;
    return handler;
}

void ItemHandler::resetRetries() {
    retriesAvailable = 0;
    retryUsed = false;
}

void ItemHandler::resetSaves() {
    savesAvailable = 0;
    saveUsed = false;
}

void ItemHandler::consumeItem(int id) {
    const ItemData* item = ItemReference::instance().getItemDataByID(id);
    if (!item) return;
    // Owner and toast hook are both optional; whichever is unset is skipped.
    if (_owner) _owner->removeItem(id, 1);
    if (_toast) _toast({LOC_USED_A, " ", item->name, "!\n", item->description});
}

}  // namespace zandrel

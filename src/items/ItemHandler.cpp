/*
 * Resets a gig's counters and flags, and spends items by taking a unit from the owner before
 * arranging the toast.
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

bool ItemHandler::consumeItem(int id) {
    const ItemData* item = ItemReference::instance().getItemDataByID(id);
    if (!item || !_owner || !_owner->removeItem(id, 1)) return false;
    // The text is captured by value because the effect may run after this call returns; the hook
    // is read then.
    _owner->afterCommit([this, text = DisplayableText{LOC_USED_A, " ", item->name, "!\n", item->description}] {
        if (_toast) _toast(text);
    });
    return true;
}

}  // namespace zandrel

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "quorvengine/DisplayableText.hpp"

namespace zandrel {

// What the item rules need of the player's profile: the equipped item of a
// category (-1 for none) and taking units away (which saves the profile and
// empties the slot when the last unit goes; false when nothing was stored).
class ItemOwner {
public:
    virtual ~ItemOwner() = default;
    virtual int getEquippedItem(int category) const = 0;
    virtual bool removeItem(int id, int count) = 0;
    // Runs `effect` once the change under way is stored (at once by default).
    virtual void afterCommit(std::function<void()> effect) { effect(); }
};

// The item state of the current gig: restarts and rescues left, and whether
// the equipped RETRY and RESCUE units have been used. Nothing of it is saved.
class ItemHandler {
public:
    static ItemHandler& instance();

    int retriesAvailable = 0;
    int savesAvailable = 0;
    bool saveUsed = false;
    bool retryUsed = false;

    void resetRetries();
    void resetSaves();

    // Uses up one unit of the item and announces it; an id of no item does
    // nothing. False when the unit was not taken (or not stored).
    bool consumeItem(int id);

    // The profile that owns the items and the toast queue; the profile and
    // the notification layer register themselves here when they start.
    void setOwner(ItemOwner* owner) { _owner = owner; }
    ItemOwner* owner() const { return _owner; }
    void setToastHook(ToastHook toast) { _toast = std::move(toast); }

    static constexpr const char* LOC_USED_A = "vtStr533";

private:
    ItemOwner* _owner = nullptr;
    ToastHook _toast;
};

}  // namespace zandrel

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/misc/swaplist/SwapListMenu.hpp"

namespace zandrel {

// Several drag-and-drop lists in one container. A row dragged out of one of
// them follows the pointer above all of them and, on release, goes into the
// first list (in adding order) under the pointer; with none there, or when
// that list is full, it goes back to the list it came from.
class SwapListHandler : public rt::Container {
public:
    SwapListHandler();
    ~SwapListHandler() override;

    // Adds the list as a child (placed by its owner in the handler's coordinates).
    void addListMenu(const SwapListMenuPtr& list);
    SwapListMenuPtr getListMenuByName(const std::string& name) const;

    // The handler and its lists react to the pointer, or ignore it. A drag
    // under way finishes; the handler comes back on after it only when its
    // owner has not turned it off meanwhile.
    void enableAll();
    void disableAll();

    // Stops listening, detaches, removes every list (last first) and the row
    // being dragged.
    void remove();

    const std::vector<SwapListMenuPtr>& listMenus() const { return _listMenus; }
    const SwapListItemPtr& draggedItem() const { return _listItem; }

private:
    void onItemRelease(const SwapListItemPtr& entry, SwapListMenu& list);
    void onStageMove(rt::Event& e);
    void onStageRelease(rt::Event& e);
    void setListsEnabled(bool on);
    void followPointer(double stageX, double stageY);

    std::vector<SwapListMenuPtr> _listMenus;
    SwapListItemPtr _listItem;
    SwapListMenuPtr _origListMenu;
    double _diffX = 0;
    double _diffY = 0;
    bool _ownerEnabled = true;
    std::vector<rt::Connection> _stageListener;
};

}  // namespace zandrel

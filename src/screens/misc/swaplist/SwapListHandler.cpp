/*
 * Lets rows be dragged between several lists. A list hands over a row through its release
 * callback; onItemRelease makes the row a child of this handler and listens to the stage,
 * onStageMove keeps it under the pointer, and onStageRelease gives it to the list below or back to
 * its origin. _listItem is set only while a row is carried. _ownerEnabled remembers what the owner
 * last asked for, so the lists can be switched off during a drag and restored afterwards.
 */
#include "screens/misc/swaplist/SwapListHandler.hpp"

#include <algorithm>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

SwapListHandler::SwapListHandler() = default;

SwapListHandler::~SwapListHandler() = default;

void SwapListHandler::addListMenu(const SwapListMenuPtr& list) {
    _listMenus.push_back(list);
    addChild(list);
    list->setItemReleaseCallback([this](const SwapListItemPtr& entry, SwapListMenu& from) { onItemRelease(entry, from); });
}

SwapListMenuPtr SwapListHandler::getListMenuByName(const std::string& name) const {
    for (const auto& list : _listMenus)
        if (list->swapListName == name) return list;
    return nullptr;
}

void SwapListHandler::setListsEnabled(bool on) {
    pointerEnabled = on;
    for (const auto& list : _listMenus) {
        if (on)
            list->enable();
        else
            list->disable();
    }
}

void SwapListHandler::enableAll() {
    _ownerEnabled = true;
    // During a drag only the wish is recorded, and onStageRelease carries it out after the drop.
    if (!_listItem) setListsEnabled(true);
}

void SwapListHandler::disableAll() {
    _ownerEnabled = false;
    // A drag under way goes on, as it hangs on the stage listeners, but the lists stay off after
    // the drop.
    setListsEnabled(false);
}

void SwapListHandler::onItemRelease(const SwapListItemPtr& entry, SwapListMenu& list) {
    // No list reacts while a row is carried.
    setListsEnabled(false);
    _stageListener.clear();
    _stageListener.push_back(
        GlobalUtil::gameStage().addEventListener(rt::EventType::PointerMove, [this](rt::Event& e) { onStageMove(e); }));
    _stageListener.push_back(
        GlobalUtil::gameStage().addEventListener(rt::EventType::PointerUp, [this](rt::Event& e) { onStageRelease(e); }));
    _listItem = entry;
    _origListMenu = std::static_pointer_cast<SwapListMenu>(list.shared_from_this());
    // From the list's coordinates to this handler's, scrolling included: a row at y 40 in a list
    // at y 50 with a yOffset of -20 comes to y 70.
    entry->x += list.x;
    entry->y += list.y + list.yOffset();
    rt::Stage& s = GlobalUtil::gameStage();
    rt::Point p = globalToLocal({s.mouseX(), s.mouseY()});
    // The grip point within the row, kept for the whole drag so that the row does not jump to the
    // pointer.
    _diffX = p.x - entry->x;
    _diffY = p.y - entry->y;
    addChild(entry);
}

void SwapListHandler::followPointer(double stageX, double stageY) {
    rt::Point p = globalToLocal({stageX, stageY});
    _listItem->x = p.x - _diffX;
    _listItem->y = p.y - _diffY;
}

void SwapListHandler::onStageMove(rt::Event& e) {
    if (_listItem) followPointer(e.stageX, e.stageY);
}

void SwapListHandler::onStageRelease(rt::Event& e) {
    _stageListener.clear();
    if (!_listItem) return;
    // The release may come at a point no move event reported, so the row is placed once more
    // before its position is used.
    followPointer(e.stageX, e.stageY);
    // The carried state is emptied before any list gets the row, so the handler no longer counts
    // as dragging when pushListItem runs.
    SwapListItemPtr entry = std::move(_listItem);
    SwapListMenuPtr origin = std::move(_origListMenu);
    _listItem = nullptr;
    _origListMenu = nullptr;

    auto over = std::find_if(_listMenus.begin(), _listMenus.end(), [](const SwapListMenuPtr& l) { return l->isMouseOver(); });
    // The first list added wins where two lie under the pointer; with none there, the row goes
    // back to its origin.
    SwapListMenuPtr target = over != _listMenus.end() ? *over : origin;
    removeChild(entry.get());
    double hx = entry->x, hy = entry->y;
    auto into = [&](SwapListMenu& list) {
        // Undoes the shift made in onItemRelease, now for the receiving list. It starts from the
        // saved hx and hy, so a second try is not thrown off by the first.
        entry->x = hx - list.x;
        entry->y = hy - list.y - list.yOffset();
        return list.pushListItem(entry);
    };
    // A target that refuses the row sends it back to its origin, unless that was the target
    // already.
    if (!into(*target) && target != origin) into(*origin);
    if (_ownerEnabled) setListsEnabled(true);
}

void SwapListHandler::remove() {
    _stageListener.clear();
    rt::Tween::teardown(*this);
    for (auto it = _listMenus.rbegin(); it != _listMenus.rend(); ++it) (*it)->remove();
    _listMenus.clear();
    // A carried row is a child of this handler and not of a list, so it gets its own remove.
    if (_listItem) _listItem->remove();
    _listItem = nullptr;
    _origListMenu = nullptr;
}

}  // namespace zandrel

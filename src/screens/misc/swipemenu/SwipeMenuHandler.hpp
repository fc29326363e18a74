#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/PressTravel.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/misc/swipemenu/SwipeItem.hpp"

namespace zandrel {

class GlobalUtil;

// A carousel that shows one entry of a list at a time. A horizontal drag
// anywhere on the screen moves the card; past 15 % of the screen width it
// turns, like a card about its vertical axis, to the next entry (drag to the
// left) or the previous one (to the right), wrapping at both ends. Released
// before that, the card glides back. Two items serve the whole list. Owners
// place the carousel at the horizontal centre of the screen.
class SwipeMenuHandler : public rt::Container {
public:
    using ItemClass = std::function<std::shared_ptr<SwipeItem>(const std::any& initData)>;

    template <class Item>
    static ItemClass itemClass() {
        return [](const std::any& initData) { return std::make_shared<Item>(initData); };
    }

    SwipeMenuHandler(ItemClass itemClass, std::any initData = {});
    ~SwipeMenuHandler() override;

    // Adopts the list, held by reference (it must outlive the carousel or be
    // replaced by the next refresh), and shows entry 0 with dragging on; an
    // empty list shows nothing and turns dragging off. Items receive a
    // pointer to the element (const T*).
    template <class List>
    void refresh(const List& entries) {
        const List* list = &entries;
        _size = [list] { return static_cast<size_t>(list->size()); };
        _entry = [list](size_t i) { return std::any(&(*list)[i]); };
        reset();
    }
    template <class List>
    void refresh(const List&& entries) = delete;  // a temporary would not outlive the carousel

    // Input on (a press anywhere on the stage starts a drag) or off. A turn or
    // glide under way finishes; input comes back after it only when on.
    void enableAll();
    void disableAll();

    // Stops all listening, detaches, and removes both items.
    void remove();

    int currentIndex() const { return _currentIndex; }
    const std::shared_ptr<SwipeItem>& currentItem() const { return _currentItem; }
    const std::shared_ptr<SwipeItem>& nextItem() const { return _nextItem; }
    // Whether a press would start a drag now.
    bool isListening() const { return _listeningForPress; }
    bool isDragging() const { return _dragging; }
    bool isBusy() const { return _busy; }

    static constexpr double TURN_THRESHOLD = 0.15;  // of the screen width
    static constexpr double SNAP_SECONDS = 0.2;
    static constexpr double TURN_SECONDS = 0.5;
    static constexpr double NEXT_REST_X = 5;  // where a card that came from the right rests

private:
    void reset();
    size_t count() const { return _size ? _size() : 0; }
    void applyInput();
    void onStagePress(rt::Event& e);
    void onStageMove(rt::Event& e);
    void onStageRelease(rt::Event& e);
    void onStep(double step);
    void endDrag();
    void snapBack();
    void turn(bool toNext);
    void finishBusy();
    double localX(double stageX, double stageY) const;

    GlobalUtil& _globalUtil;
    std::shared_ptr<SwipeItem> _currentItem;
    std::shared_ptr<SwipeItem> _nextItem;
    std::function<size_t()> _size;
    std::function<std::any(size_t)> _entry;
    ScrollingUtil _scroller;
    PressTravel _travel;
    int _currentIndex = 0;

    bool _ownerEnabled = false;  // what the owner asked for
    bool _busy = false;          // a glide or a turn holds input off
    bool _dragging = false;
    bool _listeningForPress = false;
    std::vector<rt::Connection> _pressListener;
    std::vector<rt::Connection> _dragListener;
};

}  // namespace zandrel

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/ScrollingUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/misc/swaplist/SwapListItem.hpp"

namespace zandrel {

class PictureBitmap;

// A vertical list of rows clipped to its background picture. It scrolls by
// drag when its rows are taller than the window; rows leave it only through
// a SwapListHandler, and come in by pushListItem.
class SwapListMenu : public rt::Container {
public:
    // Why the update callback is called.
    static constexpr int ADD = 0;         // a row was dropped into the list
    static constexpr int REMOVE = 1;      // a row left the list for a drag
    static constexpr int REPOPULATE = 2;  // the list was filled anew (no row)

    using UpdateCallback = std::function<void(int reason, const SwapListItemPtr& entry)>;
    using ReleaseCallback = std::function<void(const SwapListItemPtr& entry, SwapListMenu& list)>;

    // gap: pixels above the first row, between rows and below the last;
    // limit: the most rows a drop may bring (0: no limit). The list reacts to
    // presses from the start.
    SwapListMenu(BitmapSequenceItemPtr background, std::string name, double gap, int limit = 0,
                 UpdateCallback updateCallback = nullptr);
    ~SwapListMenu() override;

    void enable() { _enabled = true; }
    void disable();
    bool isEnabled() const { return _enabled; }

    // Removes the current rows (last first, unreported), adopts the given
    // ones in their order from the top, scrolls to the top and reports REPOPULATE.
    void init(std::vector<SwapListItemPtr> entries = {});
    // The rows in display order, top first.
    const std::vector<SwapListItemPtr>& getList() const { return _listItems; }
    // Takes a row whose position is in the column's coordinates when it is not
    // in the list yet and the limit allows one more; it goes before the first
    // row lying lower and glides to its slot.
    bool pushListItem(const SwapListItemPtr& entry);
    // Whether the pointer lies strictly inside the scroll window.
    bool isMouseOver() const;

    void setItemReleaseCallback(ReleaseCallback callback) { _releaseCallback = std::move(callback); }
    // Turns a y of the column into a y of the list.
    double yOffset() const;

    // Stops all listening, takes the list and its rows off the display and
    // drops the callbacks.
    void remove();

    std::string swapListName;
    // The scroll offset while it is animated.
    double rectTweenY = 0;

    double scrollOffset() const { return _scrollOffset; }
    double contentHeight() const { return _lastYPos; }
    bool isScrollable() const { return _scrollable; }
    double windowHeight() const { return _windowH; }
    int listLimit() const { return _listLimit; }

    static constexpr double GLIDE_SECONDS = 0.2;

private:
    void onPress(rt::Event& e);
    void onStageMove(rt::Event& e);
    void onStageRelease(rt::Event& e);
    void startScrolling(double fromY, double toY);
    void onScrollStep(double step);
    void dragOut(const SwapListItemPtr& entry);
    void layOut(bool animate);
    void setScrollOffset(double offset);
    void updateScrollable();
    SwapListItemPtr entryAt(rt::DisplayObject* target) const;

    std::vector<SwapListItemPtr> _listItems;
    std::shared_ptr<rt::Container> _listLayer;
    ReleaseCallback _releaseCallback;
    double _gap;
    int _listLimit;
    bool _scrollable = false;
    double _lastYPos = 0;
    ScrollingUtil _scroll;
    UpdateCallback _updateCallback;
    SwapListItemPtr _targetListItem;
    double _prevX = 0;
    double _prevY = 0;

    std::shared_ptr<PictureBitmap> _background;
    double _windowX = 0, _windowY = 0, _windowW = 0, _windowH = 0;  // in the list's coordinates
    double _scrollOffset = 0;
    bool _enabled = true;
    bool _scrolling = false;
    rt::Connection _press;
    std::vector<rt::Connection> _stageListener;
};

using SwapListMenuPtr = std::shared_ptr<SwapListMenu>;

}  // namespace zandrel

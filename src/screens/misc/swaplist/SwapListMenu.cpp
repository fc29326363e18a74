/*
 * Turns each press into a scroll of the column or the removal of a row, and keeps the rows stacked
 * as they come and go. A press on a row of a scrollable list waits for the first move to decide; a
 * removed row is handed to the release callback, and a dropped one returns through pushListItem.
 * Both paths end in layOut, which computes the slots, the content height and from it whether the
 * list scrolls. The column itself stays put: scrolling only moves the clipping rectangle over it.
 */
#include "screens/misc/swaplist/SwapListMenu.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "screens/misc/PictureBitmap.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

namespace {

// A first move within 30 degrees of straight up or down scrolls; any other
// picks the row up.
bool isVertical(double dx, double dy) {
    // The shift by 180 puts the angle between 0 and 360. With y growing downwards, a move of (0,
    // -10) gives 90 and (0, 10) gives 270, both vertical; (10, 10) gives 225 and picks the row up.
    double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi + 180.0;
    return (a > 60 && a < 120) || (a > 240 && a < 300);
}

}  // namespace

SwapListMenu::SwapListMenu(BitmapSequenceItemPtr background, std::string name, double gap, int limit,
                           UpdateCallback updateCallback)
    : swapListName(std::move(name)),
      _gap(gap),
      _listLimit(limit),
      _scroll([this](double step) { onScrollStep(step); }),
      _updateCallback(std::move(updateCallback)) {
    _background = std::make_shared<PictureBitmap>(background);
    if (background && background->bitmapData) {
        // The picture's registration point lies on the list's origin, so the window starts at
        // minus that point: an xOrigin of 50 puts its left edge at -50. Without a picture the
        // window stays empty and isMouseOver is false.
        _windowX = -background->xOrigin;
        _windowY = -background->yOrigin;
        _windowW = background->bitmapData->width();
        _windowH = background->bitmapData->height();
    }
    addChild(_background);

    _listLayer = std::make_shared<rt::Container>();
    _listLayer->x = _windowX;
    _listLayer->y = _windowY;
    setScrollOffset(0);
    addChild(_listLayer);
    _lastYPos = _gap;

    // Stays connected while the list is disabled; onPress tests _enabled instead.
    _press = addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) { onPress(e); });
}

SwapListMenu::~SwapListMenu() {
    // The offset's tween calls back into this list.
    rt::Tween::killTweensOf(this);
}

void SwapListMenu::disable() {
    _enabled = false;
    // Drops a press still waiting for its first move, so a disabled list can neither start a
    // scroll nor give up a row.
    _targetListItem = nullptr;
    if (_scrolling) _scroll.release();
    _scrolling = false;
    _stageListener.clear();
}

SwapListItemPtr SwapListMenu::entryAt(rt::DisplayObject* target) const {
    // The target may be a row's label or picture, so the search climbs until it reaches a direct
    // child of the layer. A press on the background finds none.
    for (rt::DisplayObject* o = target; o && o != this; o = o->parent()) {
        if (o->parent() != _listLayer.get()) continue;
        for (const auto& entry : _listItems)
            if (entry.get() == o) return entry;
    }
    return nullptr;
}

void SwapListMenu::onPress(rt::Event& e) {
    if (!_enabled) return;
    // Rows leave a list only through a handler; a list without one keeps them.
    SwapListItemPtr entry = _releaseCallback ? entryAt(e.target) : nullptr;
    double y = globalToLocal({e.stageX, e.stageY}).y;
    // With nothing to scroll there is no gesture to tell apart, so the row leaves at once.
    if (entry && !_scrollable) {
        dragOut(entry);
        return;
    }
    // Replaces the listeners of an earlier press that saw no release, so that one move is not
    // handled twice.
    _stageListener.clear();
    _stageListener.push_back(
        GlobalUtil::gameStage().addEventListener(rt::EventType::PointerMove, [this](rt::Event& ev) { onStageMove(ev); }));
    _stageListener.push_back(
        GlobalUtil::gameStage().addEventListener(rt::EventType::PointerUp, [this](rt::Event& ev) { onStageRelease(ev); }));
    if (entry) {
        _targetListItem = entry;
        _prevX = e.stageX;
        _prevY = e.stageY;
    } else if (_scrollable) {
        startScrolling(y, y);
    } else {
        _stageListener.clear();
    }
}

void SwapListMenu::onStageMove(rt::Event& e) {
    if (_targetListItem) {
        // Emptying the member makes this decision happen once per press; later moves go to the
        // scroller. The local pointer keeps the row for dragOut.
        SwapListItemPtr entry = std::move(_targetListItem);
        _targetListItem = nullptr;
        if (isVertical(e.stageX - _prevX, e.stageY - _prevY)) {
            // Starts from the press point, so the distance covered by the deciding move is
            // scrolled too.
            startScrolling(globalToLocal({_prevX, _prevY}).y, globalToLocal({e.stageX, e.stageY}).y);
        } else {
            _stageListener.clear();
            dragOut(entry);
        }
        return;
    }
    if (_scrolling) _scroll.move(globalToLocal({e.stageX, e.stageY}).y);
}

void SwapListMenu::onStageRelease(rt::Event&) {
    _targetListItem = nullptr;  // a tap on a row does nothing
    if (_scrolling) _scroll.release();
    _scrolling = false;
    _stageListener.clear();
}

void SwapListMenu::startScrolling(double fromY, double toY) {
    _scrolling = true;
    _scroll.press(fromY);
    if (toY != fromY) _scroll.move(toY);
}

void SwapListMenu::onScrollStep(double step) {
    // Content 500 high in a window of 300 allows offsets from 0 to 200. The lower bound of 0 keeps
    // the range valid for clamp when the content is shorter than the window.
    double most = std::max(0.0, _lastYPos - _windowH);
    // Subtracted because a larger offset shows lower rows: a positive step moves the content down.
    setScrollOffset(std::clamp(_scrollOffset - step, 0.0, most));
}

void SwapListMenu::setScrollOffset(double offset) {
    _scrollOffset = offset;
    rectTweenY = offset;
    // The rectangle starts at _windowX, where the layer also stands, so x 0 of the column falls on
    // x 0 of the list and rows need no horizontal correction.
    _listLayer->setScrollRect(rt::Rect{_windowX, offset, _windowW, _windowH});
}

void SwapListMenu::dragOut(const SwapListItemPtr& entry) {
    // The order matters: the glide ends so that it cannot pull at a row being dragged, and the row
    // is out of the list before either callback looks at it. Callers pass their own copy of the
    // pointer, since erasing would invalidate a reference into _listItems.
    rt::Tween::killTweensOf(entry.get());
    std::erase(_listItems, entry);
    _listLayer->removeChild(entry.get());
    if (_updateCallback) _updateCallback(REMOVE, entry);
    if (_releaseCallback) _releaseCallback(entry, *this);
    layOut(true);
}

void SwapListMenu::layOut(bool animate) {
    double top = _gap;
    for (const auto& entry : _listItems) {
        double h = entry->itemHeight();
        // A slot is the middle of a row's band. With a gap of 10 and two rows 40 high the slots
        // are 30 and 80, and the content ends at 110.
        double slot = top + h / 2;
        if (!animate) {
            rt::Tween::killTweensOf(entry.get());
            entry->x = 0;
            entry->y = slot;
        } else if (entry->y != slot || entry->x != 0) {
            // Also a row dropped at its slot's height but off to the side goes back to the middle.
            rt::Tween::to(entry, GLIDE_SECONDS, {{rt::Prop::X, 0.0}, {rt::Prop::Y, slot}}, {.ease = rt::Ease::CubicOut});
        }
        top = slot + h / 2 + _gap;
    }
    _lastYPos = top;
    // When the content has become too short for the current offset, the view glides back. With a
    // window of 300 at offset 200 and content of 450, the target is 150.
    if (animate && _scrollOffset > 0 && _scrollOffset + _windowH > _lastYPos) {
        double to = std::max(0.0, _lastYPos - _windowH);
        rt::Tween::value(
            this, "rectTweenY", [this] { return _scrollOffset; }, [this](double v) { setScrollOffset(v); }, to,
            GLIDE_SECONDS, {.ease = rt::Ease::CubicOut});
    }
    updateScrollable();
}

// Content exactly as high as the window does not scroll.
void SwapListMenu::updateScrollable() { _scrollable = !_listItems.empty() && _lastYPos > _windowH; }

void SwapListMenu::init(std::vector<SwapListItemPtr> entries) {
    for (auto it = _listItems.rbegin(); it != _listItems.rend(); ++it) (*it)->remove();
    _listItems = std::move(entries);
    // A list filled anew starts at rest at the top.
    _targetListItem = nullptr;
    _scrolling = false;
    _stageListener.clear();
    _scroll.stopPan(true);
    // A running offset tween would overwrite the reset to the top below.
    rt::Tween::killTweensOf(this);
    for (const auto& entry : _listItems) _listLayer->addChild(entry);
    setScrollOffset(0);
    layOut(false);
    if (_updateCallback) _updateCallback(REPOPULATE, nullptr);
}

bool SwapListMenu::pushListItem(const SwapListItemPtr& entry) {
    // A refusal, here or at the limit, changes nothing and reports nothing, so the caller still
    // has the row to place elsewhere.
    if (!entry || std::find(_listItems.begin(), _listItems.end(), entry) != _listItems.end()) return false;
    if (_listLimit > 0 && static_cast<int>(_listItems.size()) >= _listLimit) return false;
    // Rows at 30 and 80 take one dropped at 60 between them; a row at equal height goes after the
    // one already there.
    auto at = std::find_if(_listItems.begin(), _listItems.end(), [&](const SwapListItemPtr& e) { return e->y > entry->y; });
    _listItems.insert(at, entry);
    _listLayer->addChild(entry);
    // The callback sees the row already in the list but still at its drop position.
    if (_updateCallback) _updateCallback(ADD, entry);
    layOut(true);
    return true;
}

bool SwapListMenu::isMouseOver() const {
    rt::Stage& s = GlobalUtil::gameStage();
    rt::Point p = globalToLocal({s.mouseX(), s.mouseY()});
    return p.x > _windowX && p.x < _windowX + _windowW && p.y > _windowY && p.y < _windowY + _windowH;
}

// With the window's top at -150 and an offset of 40 this is -190, so y 100 in the column is y -90
// in the list.
double SwapListMenu::yOffset() const { return _windowY - _scrollOffset; }

void SwapListMenu::remove() {
    // Listeners and tweens go first, so no event reaches a list half taken apart. The rows are
    // removed without a REMOVE report.
    _stageListener.clear();
    _press.disconnect();
    rt::Tween::teardown(*this);
    for (auto it = _listItems.rbegin(); it != _listItems.rend(); ++it) (*it)->remove();
    _listItems.clear();
    _listLayer->removeFromParent();
    _scroll.cleanUp();
    _releaseCallback = nullptr;
    _updateCallback = nullptr;
    _targetListItem = nullptr;
}

}  // namespace zandrel

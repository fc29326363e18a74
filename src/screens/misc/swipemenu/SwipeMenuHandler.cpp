/*
 * Runs a carousel on two cards that swap roles after each turn. A press on the stage starts a
 * drag, the scroller turns finger positions into steps, and onStep moves the current card until it
 * either passes the threshold and turns or is let go and glides back. Both endings set _busy and
 * hand over to finishBusy when their tween completes. applyInput derives the pointer flags and the
 * press listener from _ownerEnabled, _busy, _dragging and the list's size, so it has to run after
 * any of these changes.
 */
#include "screens/misc/swipemenu/SwipeMenuHandler.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/tween/Tween.hpp"

namespace zandrel {

namespace {

// The width a turned item shows: its plane seen edge-on at 90 degrees.
double displayedWidth(const rt::DisplayObject& item) {
    // A card 200 wide turned by 60 degrees shows 100; abs keeps the result positive past 90
    // degrees.
    return item.width() * std::abs(std::cos(item.rotationY * std::numbers::pi / 180.0));
}

}  // namespace

SwipeMenuHandler::SwipeMenuHandler(ItemClass itemClass, std::any initData)
    : _globalUtil(GlobalUtil::instance()),
      _currentItem(itemClass(initData)),
      _nextItem(itemClass(initData)),
      _scroller([this](double step) { onStep(step); }) {
    // With no list and _ownerEnabled still false, this leaves the carousel deaf until refresh.
    applyInput();
}

SwipeMenuHandler::~SwipeMenuHandler() {
    // The glide and the turn call back into this carousel when they end.
    rt::Tween::killTweensOf(_currentItem.get());
    rt::Tween::killTweensOf(_nextItem.get());
}

void SwipeMenuHandler::reset() {
    // The tweens go first: a turn that completed later would remove and swap the very cards being
    // reset.
    rt::Tween::killTweensOf(_currentItem.get());
    rt::Tween::killTweensOf(_nextItem.get());
    endDrag();
    _busy = false;
    _nextItem->removeFromParent();
    _nextItem->rotationY = 0;
    _currentItem->rotationY = 0;
    _currentIndex = 0;
    if (count() > 0) {
        _currentItem->update(_entry(0));
        _currentItem->x = 0;
        _currentItem->y = 0;
        addChild(_currentItem);
        _ownerEnabled = true;
    } else {
        _currentItem->removeFromParent();
        _ownerEnabled = false;
    }
    applyInput();
}

void SwipeMenuHandler::applyInput() {
    bool interactive = _ownerEnabled && !_busy && count() > 0;
    pointerEnabled = interactive;
    pointerChildren = interactive;
    // The press listener is dropped for the length of a drag, so a second finger can't start
    // another; the flag keeps it from being added twice.
    bool listen = interactive && !_dragging;
    if (listen && !_listeningForPress) {
        _pressListener.push_back(
            GlobalUtil::gameStage().addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) { onStagePress(e); }));
        _listeningForPress = true;
    } else if (!listen && _listeningForPress) {
        _pressListener.clear();
        _listeningForPress = false;
    }
}

void SwipeMenuHandler::enableAll() {
    _ownerEnabled = true;
    applyInput();
}

void SwipeMenuHandler::disableAll() {
    _ownerEnabled = false;
    if (_dragging) {
        // The card goes home without waiting for the finger, and stays deaf.
        endDrag();
        snapBack();
    }
    applyInput();
}

double SwipeMenuHandler::localX(double stageX, double stageY) const { return globalToLocal({stageX, stageY}).x; }

void SwipeMenuHandler::onStagePress(rt::Event& e) {
    // The list is held by reference and can have been emptied since the listener was added, so the
    // conditions are tested again.
    if (!_ownerEnabled || _busy || _dragging || count() == 0) return;
    _dragging = true;
    applyInput();
    _dragListener.push_back(
        GlobalUtil::gameStage().addEventListener(rt::EventType::PointerMove, [this](rt::Event& ev) { onStageMove(ev); }));
    _dragListener.push_back(
        GlobalUtil::gameStage().addEventListener(rt::EventType::PointerUp, [this](rt::Event& ev) { onStageRelease(ev); }));
    _scroller.press(localX(e.stageX, e.stageY));
    _travel.press(e);
}

void SwipeMenuHandler::onStageMove(rt::Event& e) {
    if (!_dragging) return;
    _travel.move(e);
    _scroller.move(localX(e.stageX, e.stageY));
}

void SwipeMenuHandler::onStep(double step) {
    if (!_dragging) return;
    _currentItem->x += step;
    // On a screen 1000 wide the threshold is 150: at -151 the card turns to the next entry, at
    // exactly -150 it does not yet.
    double threshold = TURN_THRESHOLD * _globalUtil.fullScreenWidth;
    if (_currentItem->x < -threshold)
        turn(true);
    else if (_currentItem->x > threshold)
        turn(false);
}

void SwipeMenuHandler::onStageRelease(rt::Event&) {
    if (!_dragging) return;
    endDrag();
    snapBack();
}

void SwipeMenuHandler::endDrag() {
    _dragListener.clear();
    // The flag falls before the scroller is released, so a step reported during release or stopPan
    // is ignored by onStep.
    _dragging = false;
    _scroller.release();
    _scroller.stopPan(true);
}

void SwipeMenuHandler::snapBack() {
    _busy = true;
    applyInput();
    rt::Tween::to(_currentItem, SNAP_SECONDS, {{rt::Prop::X, 0.0}},
                  {.ease = rt::Ease::CubicOut, .onComplete = [this] { finishBusy(); }});
}

void SwipeMenuHandler::finishBusy() {
    _busy = false;
    // Input comes back only if the owner still wants it: a glide or turn
    // that ends while a pop-up of the owner is open leaves the carousel off.
    applyInput();
}

void SwipeMenuHandler::turn(bool toNext) {
    endDrag();
    const size_t n = count();
    if (n == 0) {  // the owner emptied its list without a refresh
        snapBack();
        return;
    }
    _busy = true;
    applyInput();

    const size_t i = static_cast<size_t>(_currentIndex);
    // With four entries, next from 3 gives 0 and previous from 0 gives (0 + 4 - 1) % 4 = 3; adding
    // n first keeps the unsigned subtraction from wrapping. A single entry turns to itself.
    const size_t index = toNext ? (i + 1) % n : (i + n - 1) % n;
    // From here until the swap below, the index names the incoming entry while _currentItem is
    // still the outgoing card.
    _currentIndex = static_cast<int>(index);

    std::shared_ptr<SwipeItem> incoming = _nextItem;
    std::shared_ptr<SwipeItem> outgoing = _currentItem;
    const double W = _globalUtil.fullScreenWidth;

    rt::Tween::killTweensOf(incoming.get());
    addChild(incoming);
    incoming->rotationY = 0;
    incoming->update(_entry(index));
    incoming->rotationY = toNext ? 90 : -90;
    // At 90 degrees the cosine is practically zero, so the card starts edge-on at the screen's
    // border, about 500 from the centre on a width of 1000.
    double shown = displayedWidth(*incoming);
    incoming->y = 0;
    incoming->x = toNext ? W / 2 + shown / 2 : -(W / 2 + shown / 2);
    rt::Tween::to(incoming, TURN_SECONDS, {{rt::Prop::RotationY, 0.0}, {rt::Prop::X, toNext ? NEXT_REST_X : 0.0}},
                  {.ease = rt::Ease::BackOut});

    double outWidth = outgoing->width();
    rt::Tween::to(outgoing, TURN_SECONDS,
                  {{rt::Prop::X, toNext ? -(W / 2 + outWidth) : W / 2 + outWidth}, {rt::Prop::RotationY, toNext ? -90.0 : 90.0}},
                  {.ease = rt::Ease::CubicOut, .onComplete = [this] {
                       _currentItem->removeFromParent();
                       std::swap(_currentItem, _nextItem);
                       finishBusy();
                   }});
}

void SwipeMenuHandler::remove() {
    _pressListener.clear();
    _dragListener.clear();
    _listeningForPress = false;
    _dragging = false;
    rt::Tween::teardown(*this);
    _currentItem->remove();
    _nextItem->remove();
    _scroller.cleanUp();
    // Without _size, count() is 0, and the owner's list is no longer reached.
    _size = nullptr;
    _entry = nullptr;
}

}  // namespace zandrel

/*
 * Shows catalogue entries as a grid of pooled tiles behind a clipping viewport. A press on the
 * touch layer starts a drag, whose moves go through the follower to onScroll and on to setOffset,
 * which moves the viewport's scroll rectangle and the scroll bar together. Filling the grid
 * advances _next and widens the scroll range; clearing it rewinds both but keeps the tiles. The
 * stored close callback doubles as the mark that the window is open.
 */
#include "screens/stores/StoreWindow.hpp"

#include <algorithm>
#include <cmath>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/mixer/ScrollBar.hpp"
#include "screens/stores/StorePictures.hpp"

namespace zandrel {

namespace {

constexpr double VIEW_MARGIN = 0.45;  // the viewport's corner, in parts of the window's size
// Twice VIEW_MARGIN, which centres the viewport vertically: at H 600 it runs from -270 to 270.
constexpr double VIEW_SHARE = 0.9;

}  // namespace

StoreWindow::StoreWindow(const std::string& background, const std::string& scrollClip,
                         const std::string& tileBackground, const std::string& namePlate, const std::string& closeArt,
                         SelectionCallback onSelect)
    : _onSelect(std::move(onSelect)) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    x = g.fullScreenWidth / 2.0;
    y = g.fullScreenHeight / 2.0;

    auto back = StorePictures::drawing(background, sf);
    const double W = back->bitmapData->width();
    const double H = back->bitmapData->height();
    _touch = std::make_shared<rt::Container>();
    _touch->name = NAME_TOUCH;
    _touch->addChild(std::make_shared<PictureBitmap>(back));
    addChild(_touch);

    _scrollBar = std::make_shared<ScrollBar>(*rt::ArtLibrary::load(scrollClip), sf);
    const double w = _scrollBar->getBounds(_scrollBar.get()).width;
    _scrollBar->x = W / 2 - 0.75 * w;
    addChild(_scrollBar);

    // The width gives up room for the bar: with W 1000 and w 40 the viewport runs from -450 to
    // 400, short of the bar's x at 470.
    _viewWidth = VIEW_SHARE * W - 1.25 * w;
    _viewHeight = VIEW_SHARE * H;
    _viewport = std::make_shared<rt::Container>();
    _viewport->name = NAME_VIEWPORT;
    _viewport->x = -VIEW_MARGIN * W;
    _viewport->y = -VIEW_MARGIN * H;
    _viewport->setScrollRect(rt::Rect{0, 0, _viewWidth, _viewHeight});
    // Tiles sit under _touch, where show hangs the press listener; the bar and the close button
    // are its siblings, so pressing them starts no drag.
    _touch->addChild(_viewport);

    _close = std::make_shared<ClickableObject>(StorePictures::drawing(closeArt, sf), [this](ClickableObject&) { onCloseButton(); });
    _close->name = NAME_CLOSE;
    _close->x = W / 2;
    _close->y = -H / 2;
    _close->activate();
    addChild(_close);

    _tileBackground = StorePictures::drawing(tileBackground, sf);
    _namePlate = StorePictures::drawing(namePlate, sf);
    // The label is measured in unscaled art, hence the factor sf to match the rasterised plate.
    // Without such a child the rectangle stays empty and the tiles use the whole plate.
    if (const auto label = rt::ArtLibrary::load(namePlate)->childPlacement(NAME_LABEL))
        _nameLabel = {label->bounds.x * sf, label->bounds.y * sf, label->bounds.width * sf, label->bounds.height * sf};
    _follower = std::make_unique<ScrollingUtil>([this](double d) { onScroll(d); });
}

// Defined here because the header only declares ScrollingUtil, and the unique_ptr needs the
// complete type to delete it.
StoreWindow::~StoreWindow() = default;

void StoreWindow::addItem(const BitmapSequenceItemPtr& picture, const DisplayableText& name, bool activate, int tag) {
    const size_t index = static_cast<size_t>(_next);
    // A tile is made only when the pool has run out. Its callback reads the tag at the tap, so a
    // reused tile reports its current entry.
    if (index >= _tiles.size()) {
        _tiles.push_back(std::make_shared<StoreSelection>(_tileBackground, _namePlate, _nameLabel, [this](ClickableObject& tile) {
            if (_onSelect) _onSelect(tile.tag);
        }));
    }
    const StoreSelectionPtr& tile = _tiles[index];
    tile->changeContent(picture, name.pieces(), tag);
    const double tw = tile->tileWidth();
    const double th = tile->tileHeight();
    // At least one column, even if a tile is wider than the viewport. With a viewport 850 wide and
    // tiles 200 by 220 there are 4 columns, 212.5 apart; entry 5 falls in column 1, row 1, at x
    // 318.75 and y 220 * 1.6 = 352.
    const int columns = std::max(1, tw > 0 ? static_cast<int>(std::floor(_viewWidth / tw)) : 1);
    const int column = _next % columns;
    const int row = (_next - column) / columns;
    tile->x = _viewWidth / columns * (0.5 + column);
    tile->y = th * (0.5 + ROW_PITCH * row);
    if (!tile->parent()) _viewport->addChild(tile);
    if (activate) tile->activate();
    // Scrolled to the end, the last row shows whole, its name plate included.
    const rt::Rect drawn = tile->getBounds(_viewport.get());
    // A lowest edge at 700 in a viewport 540 high allows 160 of scrolling; a grid that fits leaves
    // the maximum at 0.
    _scrollMax = std::max(_scrollMax, drawn.y + drawn.height - _viewHeight);
    ++_next;
}

// Call before refilling, since addItem otherwise appends after the entries already there.
void StoreWindow::clearWindow() {
    _next = 0;
    for (const auto& tile : _tiles) {
        if (tile->parent()) {
            tile->removeFromParent();
            tile->deactivate();
        }
    }
    _scrollMax = 0;
    setOffset(0);
}

// The window must be owned by a shared_ptr, and onClose must hold a function: the close button
// does nothing while _onClose is empty.
void StoreWindow::show(rt::Container& parent, CloseCallback onClose) {
    Overlay::show(parent, shared_from_this());
    parent.addChild(shared_from_this());
    scaleX = scaleY = 0;
    alpha = 0;
    auto self = shared_from_this();
    rt::Tween::to(self, OPEN_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}, {rt::Prop::Alpha, 1}});
    _onClose = std::move(onClose);
    _pressListener = _touch->addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) { onPress(e); });
}

void StoreWindow::onPress(rt::Event& e) {
    if (!_enabled) return;
    rt::Stage* stage = this->stage();
    if (!stage) return;
    _follower->press(globalToLocal({e.stageX, e.stageY}).y);
    _travel.press(e);
    // Listening on the stage lets the drag go on when the pointer leaves the window.
    _moveListener = stage->addEventListener(rt::EventType::PointerMove, [this](rt::Event& ev) {
        _travel.move(ev);
        _follower->move(globalToLocal({ev.stageX, ev.stageY}).y);
    });
    _releaseListener = stage->addEventListener(rt::EventType::PointerUp, [this](rt::Event&) {
        _moveListener.disconnect();
        _releaseListener.disconnect();
        _follower->release();
    });
}

// A positive step lowers the offset, which moves the tiles down: from 100, a step of 30 gives 70.
void StoreWindow::onScroll(double step) { setOffset(_offset - step); }

void StoreWindow::setOffset(double offset) {
    _offset = std::clamp(offset, 0.0, _scrollMax);
    _viewport->setScrollRect(rt::Rect{0, _offset, _viewWidth, _viewHeight});
    // The bar takes a share from 0 to 1; with nothing to scroll it gets 0, which avoids dividing
    // by zero.
    _scrollBar->update(_scrollMax > 0 ? _offset / _scrollMax : 0);
}

void StoreWindow::onCloseButton() {
    if (!_onClose) return;
    Overlay::hide(this);
    _pressListener.disconnect();
    _moveListener.disconnect();
    _releaseListener.disconnect();
    _follower->stopPan(true);
    auto self = shared_from_this();
    rt::Tween::to(self, OPEN_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}, {rt::Prop::Alpha, 0}},
                  {.onComplete = [this] {
                       // Moved out and cleared before the call, so that a callback which shows the
                       // window again does not have its new _onClose wiped. Until this point
                       // isOpen still reports true.
                       CloseCallback call = std::move(_onClose);
                       _onClose = nullptr;
                       removeFromParent();
                       if (call) call();
                   }});
}

// Two switches: _enabled lets onPress start a drag, pointerChildren lets the tiles and the close
// button take taps.
void StoreWindow::enableAll() {
    _enabled = true;
    pointerChildren = true;
}

void StoreWindow::disableAll() {
    // The close button stays at full opacity: it is part of the frame.
    _enabled = false;
    pointerChildren = false;
}

// Ends the window for good, unlike clearWindow: the listeners go first, so no pointer event
// reaches the follower once it is cleaned up, and the tiles are dropped rather than kept for
// reuse.
void StoreWindow::remove() {
    _pressListener.disconnect();
    _moveListener.disconnect();
    _releaseListener.disconnect();
    if (_follower) _follower->cleanUp();
    rt::Tween::teardown(*this);
    if (_close) _close->remove();
    if (_scrollBar) _scrollBar->remove();
    for (const auto& tile : _tiles) tile->remove();
    _tiles.clear();
    if (_viewport) _viewport->removeChildren();
    _onSelect = nullptr;
    _onClose = nullptr;
}

}  // namespace zandrel

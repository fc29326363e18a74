/*
 * Runs a full-screen carousel from two cards that trade places: one shows the current entry while
 * the spare waits to be filled with its neighbour. show() fills and opens the current card, a drag
 * or an arrow leads to turn(), and the end of the turn swaps the two pointers. Drags pass from
 * onPress() through the follower to onStep(), and onRelease() glides the card back if no turn
 * began. _enabled and _turning guard these paths, so each step that switches input off needs a
 * matching one that restores it.
 */
#include "screens/stores/ItemMenu.hpp"

#include <string>

#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/stores/ItemDisplay.hpp"
#include "screens/stores/StorePictures.hpp"

namespace zandrel {

namespace {

constexpr double MONEY_SIZE = 40;
constexpr double MONEY_MARGIN = 20;
// In the holder's coordinates, where 0 is the middle of the screen. The offset stays until a
// released drag or show() brings the card to 0.
constexpr double NEXT_REST_X = 5;  // where a card brought in from the right comes to rest

}  // namespace

// Delegates with a factory that captures `this` before the members exist. That works because the
// factory is first called in the other constructor's body, after they have been constructed.
ItemMenu::ItemMenu(const std::string& cardBackground, const std::string& buttonArt, const std::string& closeArt,
                   ItemCallback onItem, bool showMoney)
    : ItemMenu(
          cardBackground,
          [this, buttonArt](const BitmapSequenceItemPtr& back) -> std::shared_ptr<CarouselCard> {
              return std::make_shared<ItemDisplay>(back, buttonArt, [this](int id, int option) {
                  // Tested at the time of the press, so options are dropped while the owner has
                  // the input switched off and after remove() has emptied _onItem.
                  if (_enabled && _onItem) _onItem(id, option);
              });
          },
          closeArt, std::move(onItem), showMoney) {}

ItemMenu::ItemMenu(const std::string& cardBackground, const CardFactory& makeCard, const std::string& closeArt,
                   ItemCallback onItem, bool showMoney)
    : _onItem(std::move(onItem)) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    const double w = g.fullScreenWidth, h = g.fullScreenHeight;
    _carousel = std::make_shared<rt::Container>();
    _carousel->name = NAME_CAROUSEL;
    // Its own dimmer: the carousel covers the whole screen and takes every press.
    auto dim = std::make_shared<rt::Bitmap>();
    dim->setBitmapData(Overlay::getBitmapData());
    _carousel->addChild(dim);

    // The holder's origin is the screen's centre, so a card's x of 0 means centred and x is also
    // the distance dragged.
    _holder = std::make_shared<rt::Container>();
    _holder->x = w / 2;
    _holder->y = h / 2;
    _carousel->addChild(_holder);

    auto back = StorePictures::drawing(cardBackground, sf);
    _current = makeCard(back);
    _spare = makeCard(back);

    // Gets its place in show(), since that depends on the size of the card.
    _close = std::make_shared<ClickableObject>(StorePictures::drawing(closeArt, sf), [this](ClickableObject&) { hide(); });
    _close->name = NAME_CLOSE;
    _close->activate();
    _left = std::make_shared<ClickableObject>(StorePictures::drawing(LEFT_ARROW.art, sf), [this](ClickableObject&) { switchLeft(); });
    ScreenLayout::put(*_left, LEFT_ARROW, w, h);
    _left->activate();
    _right = std::make_shared<ClickableObject>(StorePictures::drawing(RIGHT_ARROW.art, sf), [this](ClickableObject&) { switchRight(); });
    ScreenLayout::put(*_right, RIGHT_ARROW, w, h);
    _right->activate();
    _carousel->addChild(_left);
    _carousel->addChild(_right);
    _carousel->addChild(_close);

    // Without the money line _money stays null, which show() and remove() check for.
    if (showMoney) {
        _money = TextDisplay::getTLFTextField(MONEY_SIZE * sf, 0xFFFFFF, rt::AutoSize::Left, false, 0, 0,
                                              rt::TextAlign::Left);
        _money->name = NAME_MONEY;
        _money->pointerEnabled = false;
        _money->x = MONEY_MARGIN * sf;
        _money->y = MONEY_MARGIN * sf;
        _carousel->addChild(_money);
    }
    _follower = std::make_unique<ScrollingUtil>([this](double d) { onStep(d); }, 2, 5);
}

// Defined here, where ScrollingUtil is a complete type: the unique_ptr to it cannot be destroyed
// with the header's forward declaration alone.
ItemMenu::~ItemMenu() = default;

void ItemMenu::addItem(const BitmapSequenceItemPtr& picture, const std::string& name, const std::string& description,
                       int cost, int id, const std::vector<int>& options, int owned) {
    // Ids are not checked for duplicates. The lookups search from the end, so the entry added last
    // wins.
    _entries.push_back({picture, name, description, cost, id, options, owned});
}

void ItemMenu::clearItems() { _entries.clear(); }

// The pointer leads into _entries and is good only until the next addItem() or clearItems().
const ItemMenu::Entry* ItemMenu::entryOf(int id) const {
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

// Wraps round at the end: of three entries, index 2 gives (2 + 1) % 3 = 0. A single entry is its
// own neighbour, and an unknown id gives null.
const ItemMenu::Entry* ItemMenu::nextOf(int id) const {
    for (size_t i = _entries.size(); i-- > 0;)
        if (_entries[i].id == id) return &_entries[(i + 1) % _entries.size()];
    return nullptr;
}

const ItemMenu::Entry* ItemMenu::previousOf(int id) const {
    // The index is unsigned, so the size is added before 1 is taken off: of three entries, index 0
    // gives (0 + 3 - 1) % 3 = 2 instead of wrapping below zero.
    for (size_t i = _entries.size(); i-- > 0;)
        if (_entries[i].id == id) return &_entries[(i + _entries.size() - 1) % _entries.size()];
    return nullptr;
}

std::shared_ptr<ItemDisplay> ItemMenu::currentCard() const { return std::dynamic_pointer_cast<ItemDisplay>(_current); }

void ItemMenu::show(rt::Container& parent, int id, CloseCallback onClose) {
    const GlobalUtil& g = GlobalUtil::instance();
    const Entry* entry = entryOf(id);
    // An unknown id leaves everything as it was, and onClose is neither kept nor called.
    if (!entry) return;
    _onClose = std::move(onClose);
    // A fade-out still running from hide() would otherwise take the carousel off again at its end
    // and call the new onClose.
    rt::Tween::killAllOf(_carousel.get());
    parent.addChild(_carousel);
    _carousel->alpha = 0;
    rt::Tween::to(_carousel, FADE_SECONDS, {{rt::Prop::Alpha, 1}});
    _spare->removeFromParent();
    // The card may have been left dragged, turned or half scaled by an earlier showing, so its
    // tweens are stopped and its pose reset before it is filled.
    rt::Tween::killAllOf(_current.get());
    _current->x = 0;
    _current->y = 0;
    _current->rotationY = 0;
    _current->scaleX = _current->scaleY = 1;
    _current->showEntry(*entry);
    _holder->addChild(_current);
    // The top right corner of a centred card: with a screen 1000 wide and a card 400 wide, x is
    // (1000 + 400) / 2 = 700. turn() leaves the button there.
    _close->x = (g.fullScreenWidth + _current->cardWidth()) / 2;
    _close->y = (g.fullScreenHeight - _current->cardHeight()) / 2;
    // Shrunk only after the card has been filled and the close button placed, then grown to full
    // size.
    _current->scaleX = _current->scaleY = 0;
    rt::Tween::to(_current, FADE_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}}, {.ease = rt::Ease::BackOut});
    // Read once per showing; a change of cash while the carousel is open does not reach this text.
    if (_money)
        _money->setText(Localization::getTranslation(SharedText::MONEY) + " $" +
                        Localization::numberFormat(static_cast<double>(PlayerData::instance().cash())));
    // A turn cut short by the killed tweens would not reach its own reset of this flag.
    _turning = false;
    enableAll();
    _pressListener = _carousel->addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) { onPress(e); });
}

// Input stops at once, but the carousel leaves its parent and the owner hears of the close only
// when the fade is done.
void ItemMenu::hide() {
    stopListening();
    _pressListener.disconnect();
    disableAll();
    rt::Tween::to(_carousel, FADE_SECONDS, {{rt::Prop::Alpha, 0}}, {.onComplete = [this] {
                      _carousel->removeFromParent();
                      // Moved out before the call, so that a callback which opens the carousel
                      // again can store a new one without it being wiped here.
                      CloseCallback call = std::move(_onClose);
                      _onClose = nullptr;
                      if (call) call();
                  }});
}

void ItemMenu::enableAll() {
    // Clearing the flag here and in disableAll() makes the owner's latest word count over a glide
    // still under way.
    _restoreAfterSnap = false;
    setInput(true);
}

void ItemMenu::disableAll() {
    _restoreAfterSnap = false;
    setInput(false);
}

// pointerChildren stops the arrows, the close button and the cards, while _enabled stops what the
// carousel hears itself and direct calls to switchLeft() and switchRight().
void ItemMenu::setInput(bool on) {
    _enabled = on;
    _carousel->pointerChildren = on;
}

void ItemMenu::onPress(rt::Event& e) {
    if (!_enabled || _turning) return;
    rt::Stage* stage = _carousel->stage();
    if (!stage) return;
    _follower->press(e.stageX);
    _travel.press(e);
    // Listened for on the stage, so the drag is followed and its release heard wherever the
    // pointer goes.
    _moveListener = stage->addEventListener(rt::EventType::PointerMove, [this](rt::Event& ev) {
        _travel.move(ev);
        _follower->move(ev.stageX);
    });
    _releaseListener = stage->addEventListener(rt::EventType::PointerUp, [this](rt::Event&) { onRelease(); });
}

void ItemMenu::onStep(double step) {
    if (_turning) return;
    const double w = GlobalUtil::instance().fullScreenWidth;
    _current->x += step;
    // On a screen 1000 wide a turn starts once the card is more than 150 from the centre; dragging
    // left brings the next entry.
    if (_current->x < -TURN_AT * w)
        switchLeft();
    else if (_current->x > TURN_AT * w)
        switchRight();
}

void ItemMenu::onRelease() {
    // A drag that already turned the card does not get here, as turn() has disconnected this
    // listener.
    stopListening();
    if (_turning || !_enabled) return;
    // setInput() and not disableAll(), which is kept for the owner's wish to have the input off.
    setInput(false);
    // The release of a press on an option button comes here too, after the
    // owner has heard of the option: when the owner switches the input off
    // meanwhile (or hides the carousel), the glide leaves it off.
    _restoreAfterSnap = true;
    rt::Tween::to(_current, SNAP_SECONDS, {{rt::Prop::X, 0}}, {.ease = rt::Ease::CubicOut, .onComplete = [this] {
                      if (!_restoreAfterSnap) return;
                      _restoreAfterSnap = false;
                      setInput(true);
                  }});
}

void ItemMenu::stopListening() {
    _moveListener.disconnect();
    _releaseListener.disconnect();
    _follower->stopPan(true);
}

void ItemMenu::switchLeft() { turn(true); }
void ItemMenu::switchRight() { turn(false); }

void ItemMenu::turn(bool toNext) {
    // Refused during a turn, since the spare card is then already in use.
    if (_turning || !_enabled) return;
    const Entry* entry = toNext ? nextOf(_current->id()) : previousOf(_current->id());
    if (!entry) return;
    const double w = GlobalUtil::instance().fullScreenWidth;
    stopListening();
    _pressListener.disconnect();
    setInput(false);
    _turning = true;
    // The spare still has the pose in which it last left, so it is laid flat at full size, filled,
    // and only then turned edge-on.
    rt::Tween::killAllOf(_spare.get());
    _spare->rotationY = 0;
    _spare->scaleX = _spare->scaleY = 1;
    _spare->showEntry(*entry);
    _spare->rotationY = toNext ? 90 : -90;
    // Starts at the screen's edge: with a width of 1000, the next entry comes from x = 500 and the
    // previous from -500.
    _spare->x = toNext ? w / 2 : -w / 2;
    _spare->y = 0;
    _holder->addChild(_spare);
    const double flatWidth = _current->cardWidth() * _current->scaleX;
    rt::Tween::to(_spare, TURN_SECONDS, {{rt::Prop::X, toNext ? NEXT_REST_X : 0}, {rt::Prop::RotationY, 0}},
                  {.ease = rt::Ease::BackOut});
    // Half the screen and a whole card further: with a width of 1000 and a card of 400, the next
    // entry sends the old card to -500 - 400 = -900.
    const double away = toNext ? -w / 2 - flatWidth : w / 2 + flatWidth;
    rt::Tween::to(_current, TURN_SECONDS, {{rt::Prop::X, away}, {rt::Prop::RotationY, toNext ? -90 : 90}},
                  {.ease = rt::Ease::CubicOut, .onComplete = [this] {
                       // The old card is taken off before the swap; afterwards _current would name
                       // the new one. From then on _current->id() is the entry the next turn
                       // counts from.
                       _current->removeFromParent();
                       std::swap(_current, _spare);
                       _turning = false;
                       setInput(true);
                       // turn() dropped this listener at its start, so without a new one the
                       // carousel would no longer answer to swipes.
                       _pressListener = _carousel->addEventListener(rt::EventType::PointerDown,
                                                                    [this](rt::Event& e) { onPress(e); });
                   }});
}

void ItemMenu::remove() {
    // Listeners and tweens go before the cards and buttons, so that no late event or completion
    // works on pieces already removed.
    stopListening();
    _pressListener.disconnect();
    if (_follower) _follower->cleanUp();
    if (_carousel) rt::Tween::teardown(*_carousel);
    if (_current) {
        rt::Tween::killAllOf(_current.get());
        _current->remove();
    }
    if (_spare) {
        rt::Tween::killAllOf(_spare.get());
        _spare->remove();
    }
    if (_close) _close->remove();
    if (_left) _left->remove();
    if (_right) _right->remove();
    if (_money) _money->removeFromParent();
    _entries.clear();
    _onItem = nullptr;
    _onClose = nullptr;
}

}  // namespace zandrel

/*
 * Builds the amount picker's panel once and reuses it from one show to the next. show stores the
 * price, the limits and the callbacks and starts the count at 0; the arrows then change the count,
 * switch the buttons to match and have the texts rewritten. OK and Back both slide the panel away
 * through hide before they call the stored callback.
 */
#include "screens/stores/ItemCountPopUp.hpp"

#include <cstdint>
#include <string>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/stores/StorePictures.hpp"

namespace zandrel {

namespace {

constexpr double TITLE_SIZE = 40;
constexpr double NUMBER_SIZE = 50;
constexpr double ARROW_SCALE = 0.7;

// For objects whose origin is their top left corner: one 80 wide centred on 0 gets x = -40. The
// size must be final first, so a text is set before it is centred.
void centreAt(rt::DisplayObject& o, double cx, double cy) {
    o.x = cx - o.width() / 2;
    o.y = cy - o.height() / 2;
}

}  // namespace

ItemCountPopUp::ItemCountPopUp() {
    const double sf = GlobalUtil::instance().scaleFactor;
    _main = std::make_shared<rt::Container>();
    _main->name = PANEL.name;
    auto back = StorePictures::drawing(PANEL.art, sf);
    // The drawing is already at the screen's scale, so these are pixels, and the pieces below are
    // placed by shares of them from the panel's centre.
    _width = back->bitmapData->width();
    _height = back->bitmapData->height();
    _main->addChild(std::make_shared<PictureBitmap>(back));

    // The width limit goes in as design units, hence the division: a panel 1000 pixels wide at
    // scale factor 2 gives 900 / 2 = 450.
    auto title = std::make_shared<TextDisplay>(PANEL.text, TITLE_SIZE, 0x000000, sf, 0.7, true, 0.9 * _width / sf);
    title->y = -0.4 * _height + title->height() / 2;
    _main->addChild(title);

    _less = std::make_shared<ClickableObject>(StorePictures::drawing(LESS_ARROW.art, ARROW_SCALE * sf), [this](ClickableObject&) { onLess(); });
    ScreenLayout::put(*_less, LESS_ARROW, _width, _height);
    _main->addChild(_less);
    _more = std::make_shared<ClickableObject>(StorePictures::drawing(MORE_ARROW.art, ARROW_SCALE * sf), [this](ClickableObject&) { onMore(); });
    ScreenLayout::put(*_more, MORE_ARROW, _width, _height);
    _main->addChild(_more);

    _countText = TextDisplay::getTLFTextField(NUMBER_SIZE * sf, 0x000000);
    _countText->name = "countText";
    _totalText = TextDisplay::getTLFTextField(NUMBER_SIZE * sf, 0x000000);
    _totalText->name = "totalText";
    _main->addChild(_countText);
    _main->addChild(_totalText);

    _ok = std::make_shared<PopUpButton>(OK_BUTTON.art, OK_BUTTON.text, sf, [this](Button&) { onOk(); });
    ScreenLayout::put(*_ok, OK_BUTTON, _width, _height);
    _main->addChild(_ok);
    _back = std::make_shared<PopUpButton>(BACK_BUTTON.art, BACK_BUTTON.text, sf, [this](Button&) { onBack(); });
    ScreenLayout::put(*_back, BACK_BUTTON, _width, _height);
    _main->addChild(_back);
}

ItemCountPopUp::~ItemCountPopUp() = default;

// allowableAmount matters only when buying and maximumCount only when selling; the other one is
// stored but does not affect the arrows.
void ItemCountPopUp::show(rt::Container& parent, int unitValue, OkCallback onOk, BackCallback onBack,
                          int allowableAmount, bool buying, int maximumCount) {
    const GlobalUtil& g = GlobalUtil::instance();
    Overlay::show(parent, _main);
    // Added after the overlay, so that the panel lies on top of it.
    parent.addChild(_main);
    _unitValue = unitValue;
    _allowable = allowableAmount;
    _buying = buying;
    _maximum = maximumCount;
    _onOk = std::move(onOk);
    _onBack = std::move(onBack);
    _count = 0;
    writeTexts();
    // A slide from an earlier hide may still be running. Left alone, it would pull the panel aside
    // and take it off its parent when done.
    rt::Tween::killAllOf(_main.get());
    _main->x = g.fullScreenWidth / 2.0;
    _main->y = g.fullScreenHeight / 2.0;
    _main->scaleX = _main->scaleY = 0;
    rt::Tween::to(_main, GROW_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}}, {.ease = rt::Ease::BackOut});
    // The count is 0, so there is nothing to confirm or take away yet. When buying, the more arrow
    // is on only if one unit is affordable: at a price of 30 and a limit of 20 it stays off.
    _ok->deactivate();
    _back->activate();
    _less->deactivate();
    const bool affordable = _unitValue <= _allowable;
    if (!_buying || affordable)
        _more->activate();
    else
        _more->deactivate();
}

void ItemCountPopUp::onLess() {
    --_count;
    if (_count <= 0) {
        _count = 0;
        _ok->deactivate();
        _less->deactivate();
    }
    // One unit fewer leaves room for another, so the more arrow comes back on even if the limit
    // had switched it off.
    _more->activate();
    writeTexts();
}

void ItemCountPopUp::onMore() {
    ++_count;
    if (_buying) {
        // Looks one unit ahead: at a price of 30 and a limit of 100, a count of 3 is still
        // allowed, but 4 * 30 = 120 is too much, so the arrow goes off at 3. The 64-bit product
        // cannot overflow on the way.
        if ((int64_t{_count} + 1) * _unitValue > _allowable) _more->deactivate();
    } else if (_count >= _maximum) {
        _count = _maximum;
        _more->deactivate();
    }
    _ok->activate();
    _less->activate();
    writeTexts();
}

void ItemCountPopUp::writeTexts() {
    _countText->setText(Localization::numberFormat(_count));
    centreAt(*_countText, 0, -0.15 * _height);
    _totalText->setText(Localization::getTranslation(LOC_TOTAL) + " $" +
                        std::to_string(int64_t{_count} * _unitValue));
    _totalText->x = -_totalText->width() / 2;
    _totalText->y = 0;
    // A total too wide for the panel is shrunk to its inner width.
    _totalText->scaleX = _totalText->scaleY = 1;
    const double limit = 0.9 * _width;
    if (_totalText->width() > limit) {
        // With a limit of 450 and a field 600 wide the scale is 0.75. The width changes with it,
        // so x is worked out again.
        _totalText->scaleX = _totalText->scaleY = limit / _totalText->fieldWidth();
        _totalText->x = -_totalText->width() / 2;
    }
}

void ItemCountPopUp::onOk() {
    // The callback and the count are taken out first and the picker is put to rest before the
    // call. The callback can therefore show the picker again without its new callbacks being wiped
    // here.
    OkCallback call = std::move(_onOk);
    const int count = _count;
    hide(true);
    _onOk = nullptr;
    _onBack = nullptr;
    if (call) call(count);
}

void ItemCountPopUp::onBack() {
    // Same order as in onOk, for the same reason.
    BackCallback call = std::move(_onBack);
    hide(false);
    _onOk = nullptr;
    _onBack = nullptr;
    if (call) call();
}

// Slides the panel just out of sight, to the left after OK and to the right after Back. Its origin
// is its centre, so on a screen 1000 wide a panel 600 wide goes to -300 or to 1300. The buttons go
// off at once, so a second tap during the slide is not taken.
void ItemCountPopUp::hide(bool toLeft) {
    const double w = GlobalUtil::instance().fullScreenWidth;
    Overlay::hide(_main.get());
    _ok->deactivate();
    _back->deactivate();
    _less->deactivate();
    _more->deactivate();
    const double target = toLeft ? -_width / 2 : w + _width / 2;
    // A weak pointer, so that the completion callback does not itself keep the panel alive and
    // does nothing if the panel has gone.
    std::weak_ptr<rt::Container> weak = _main;
    rt::Tween::to(_main, SLIDE_SECONDS, {{rt::Prop::X, target}}, {.ease = rt::Ease::BackIn, .onComplete = [weak] {
                                                                      if (auto m = weak.lock()) m->removeFromParent();
                                                                  }});
}

// Ends the picker for good: the callbacks are dropped without being called, and the panel is
// emptied, so a later show would have nothing to fill it.
void ItemCountPopUp::remove() {
    _onOk = nullptr;
    _onBack = nullptr;
    if (_less) _less->remove();
    if (_more) _more->remove();
    if (_ok) _ok->remove();
    if (_back) _back->remove();
    if (_main) {
        rt::Tween::teardown(*_main);
        _main->removeChildren();
    }
}

}  // namespace zandrel

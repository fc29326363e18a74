/*
 * Runs the album studio. init() builds the background, the carousel and the button bar; show()
 * parks bar and carousel out of view and slides them in after a delay. Taps pass through
 * onButton() and onClickAlbum(), which both heed _enabled: disableAll() clears it before the
 * wizard, the pop-up or another screen takes over, and the close callbacks set it again through
 * enableAll(). The heights in _slideY are worked out once in initUI() and serve each slide. The
 * cover and border pictures are owned here and lent to the carousel and the wizard.
 */
#include "screens/production/ProductionScreen.hpp"

#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/Notification.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/swipemenu/SwipeMenuHandler.hpp"
#include "screens/production/AlbumCoverSwipeItem.hpp"
#include "screens/production/AlbumCreation.hpp"
#include "screens/production/AlbumInfoDisplay.hpp"
#include "screens/production/tabs/AlbumCoverTab.hpp"
#include "screens/production/tabs/BorderColorTab.hpp"

namespace zandrel {

namespace {

constexpr LayoutPiece BACKGROUND = {"background", "ProductionBackground", Anchor::Centre, 0, 0, ArtScale::Background};

// Seconds of the arrival and of the slides, and design units of the bar.
constexpr struct {
    double arrivalDelay = 1, dim = 0.5, slideIn = 0.7, slide = 0.5;
    double aboveBar = 10;  // between the carousel and the bar
    double barMargin = 12;  // the buttons in from the bar's ends
    double toastMargin = 10;  // between the cover and a toast
} TIMES;

}  // namespace

ProductionScreen::ProductionScreen() = default;
ProductionScreen::~ProductionScreen() = default;

std::vector<BitmapSequenceItemPtr> ProductionScreen::renderBorders(double scale) {
    return BorderColorTab::renderSquares(BORDER_SIDE, scale, BORDER_CORNER, BORDER_OUTLINE, BORDER_INK);
}

void ProductionScreen::init(std::function<void()> ready, const ScreenData&) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    _main = std::make_shared<rt::Container>();
    ScreenLayout::place(*_main, std::span(&BACKGROUND, 1));

    _dim = std::make_shared<rt::Bitmap>(Overlay::getBitmapData());
    _dim->name = NAME.dim;
    _main->addChild(_dim);

    _albumCoverBitSeq = AlbumCoverTab::renderCovers(sf);
    _backColorBitSeq = renderBorders(sf);

    // The carousel gets pointers to the two picture vectors, so they are filled before it is built
    // and released after it in remove().
    AlbumCoverOptions options{sf, &_albumCoverBitSeq, &_backColorBitSeq, [this](int id) { onClickAlbum(id); }};
    _swipe = std::make_shared<SwipeMenuHandler>(SwipeMenuHandler::itemClass<AlbumCoverSwipeItem>(), options);
    _swipe->name = "albums";
    _swipe->x = g.fullScreenWidth / 2.0;
    _main->addChild(_swipe);

    _infoDisplay = std::make_shared<AlbumInfoDisplay>();
    // The bar spans the width: drawn at the width's own ratio.
    initUI(g.isWider ? g.bgScaleFactor : sf);
    ready();
}

void ProductionScreen::initUI(double s) {
    const GlobalUtil& g = GlobalUtil::instance();
    const ScreenBar made = ScreenLayout::bar(*_main, NAME.bar, "SongListMenuBack", s);
    _bar = made.main;
    const rt::Rect bar = made.back;
    // `bar` is the back's rectangle inside the bar's container, so its own offset is taken out.
    // With a screen 1000 high, bar.y = -10 and a height of 120, the container rests at 890, the
    // back reaching from 880 to 1000; out of view it waits at 1010, the back's top just on the
    // screen's lower edge.
    _slideY.barRest = g.fullScreenHeight - (bar.y + bar.height);
    _bar->y = _slideY.barRest;
    _slideY.barOut = g.fullScreenHeight - bar.y;
    // The carousel rests with its middle half a cover and a little above the bar.
    _slideY.swipeRest = _slideY.barRest + bar.y - BORDER_SIDE / 2 * g.scaleFactor - TIMES.aboveBar * g.scaleFactor;
    // The carousel's y is the middle of a cover. In the example above, with a scale factor of 1,
    // it rests at 880 - 220 - 10 = 650; out of view it waits at -440, where the cover ends 220
    // above the screen.
    _slideY.swipeOut = -BORDER_SIDE * g.scaleFactor;

    auto handler = [this](Button& b) { onButton(b.tag); };
    auto button = [&](const char* art, Tag tag, bool atLeft) {
        const double edge = atLeft ? bar.x + TIMES.barMargin * s : bar.x + bar.width - TIMES.barMargin * s;
        auto b = ScreenLayout::barButton(made, art, s, tag, handler, edge, atLeft);
        b->activate();
        return b;
    };
    _exit = button(ART.exit, EXIT, false);
    _add = button(ART.add, ADD, true);
}

void ProductionScreen::show(rt::Container& parent) {
    // Set before input goes on: the tap handlers ignore taps while there is no parent.
    _parent = &parent;
    parent.addChild(_main);
    _dim->alpha = 0;
    _bar->y = _slideY.barOut;
    _swipe->refresh(PlayerData::instance().albumList());
    _swipe->y = _slideY.swipeOut;
    enableAll();
    keepToastsClear();
    rt::Analytics::event("productionScreen");
    SoundUtil::playBGM(BGM_HUB);
    // Tied to _main, which remove() hands to Tween::teardown, since the lambda uses this screen.
    rt::Tween::delayedCall(_main.get(), TIMES.arrivalDelay, [this] { onActualStart(); });
}

void ProductionScreen::onActualStart() {
    rt::Tween::to(_dim, TIMES.dim, {{rt::Prop::Alpha, 1}});
    slideTo(true, TIMES.slideIn);
}

// The two part in opposite directions: the bar leaves at the bottom, the carousel at the top.
void ProductionScreen::slideTo(bool inView, double seconds) {
    rt::Tween::to(_bar, seconds, {{rt::Prop::Y, inView ? _slideY.barRest : _slideY.barOut}}, {.ease = rt::Ease::CubicOut});
    rt::Tween::to(_swipe, seconds, {{rt::Prop::Y, inView ? _slideY.swipeRest : _slideY.swipeOut}}, {.ease = rt::Ease::CubicOut});
}

// Toasts come in right of the resting cover, level with its top: the cover
// takes taps and nothing above it is a plate's height.
void ProductionScreen::keepToastsClear() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double half = BORDER_SIDE / 2 * g.scaleFactor;
    const double m = TIMES.toastMargin * g.scaleFactor;
    // With a width of 1000, a scale factor of 1 and the carousel resting at 650, toasts go to x =
    // 500 + 220 + 10 = 730 and y = 650 - 220 = 430. The place is set for all notifications, so
    // remove() has to give it back.
    Notification::setPlace(Notification::Place{g.fullScreenWidth / 2.0 + half + m, _slideY.swipeRest - half});
}

void ProductionScreen::onButton(int tag) {
    if (!_parent || !_enabled) return;
    if (tag == EXIT) {
        // Input goes off first, so that a second tap cannot start another change of screen.
        disableAll();
        TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>());
    } else if (tag == ADD) {
        onAddAlbumClick();
    }
}

void ProductionScreen::onAddAlbumClick() {
    slideTo(false, TIMES.slide);
    disableAll();
    // Built when first opened: most visits never open it.
    if (!_albumCreation) _albumCreation = std::make_shared<AlbumCreation>(_albumCoverBitSeq, _backColorBitSeq);
    // Shown on the parent and not in _main, whose input has just been turned off. The wizard is
    // kept and shown again at later openings.
    _albumCreation->show(*_parent, [this] { onCloseAlbumCreation(); });
}

// The wizard may have stored an album, so the carousel is filled again before it slides in.
// enableAll() reads the same list: after the first album the carousel takes input at last.
void ProductionScreen::onCloseAlbumCreation() {
    _swipe->refresh(PlayerData::instance().albumList());
    slideTo(true, TIMES.slide);
    enableAll();
}

void ProductionScreen::onClickAlbum(int albumId) {
    if (!_parent || !_enabled) return;
    disableAll();
    // The pop-up is passed along because its close() hides the overlay by naming itself.
    Overlay::show(*_parent, _infoDisplay);
    _infoDisplay->show(*_parent, albumId, [this] { enableAll(); });
}

void ProductionScreen::disableAll() {
    _enabled = false;
    ScreenLayout::setInput(_main.get(), nullptr, false);
    if (_swipe) _swipe->disableAll();
}

void ProductionScreen::enableAll() {
    // After remove() there is nothing left to enable.
    if (!_main) return;
    _enabled = true;
    ScreenLayout::setInput(_main.get(), nullptr, true);
    // An empty carousel stays deaf to drags.
    if (!PlayerData::instance().albumList().empty())
        _swipe->enableAll();
    else
        _swipe->disableAll();
}

// The wizard and the carousel refer to the picture vectors and so are released before them.
// Without init(), or on a second call, _main is null and has no tweens to tear down.
void ProductionScreen::remove() {
    Notification::setPlace(std::nullopt);
    ScreenLayout::release(_exit, _add, _albumCreation, _swipe, _infoDisplay);
    if (_main) rt::Tween::teardown(*_main);
    ScreenLayout::release(_albumCoverBitSeq, _backColorBitSeq, _dim, _bar, _main);
    _parent = nullptr;
    _enabled = false;
}

}  // namespace zandrel

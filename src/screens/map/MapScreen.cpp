#include "screens/map/MapScreen.hpp"

#include <algorithm>
#include <string>

#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/PanningUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/bank/BankScreen.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/map/AssignmentUI.hpp"
#include "screens/map/MapMenuPopUp.hpp"
#include "screens/map/MuteToggle.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/RankingDisplay.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "screens/stores/CandyStoreScreen.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/training/TrainingScreen.hpp"
#include "server/ServerInterface.hpp"

namespace zandrel {

namespace {

constexpr double PADLOCK_SCALE = 0.6;
constexpr double LOCK_STAR_SCALE = 0.5;
constexpr double LOCK_STAR_GAP = 10;
constexpr double LOCK_STARS_BELOW = 30;
constexpr double BAR_ALPHA = 0.7;
constexpr double HUD_TEXT_SIZE = 30;
constexpr double CASH_LEFT = 40;
constexpr double MENU_RIGHT = 20;
constexpr double STARS_GAP = 10;
constexpr double FAME_LABEL_GAP = 5;
constexpr double HUD_STAR_SCALE = 0.6;
constexpr double CORNER_MARGIN = 5;
constexpr double BANNER_SIZE = 55;
constexpr double BANNER_GAP = 10;
constexpr double BANNER_DELAY = 1;
constexpr double BANNER_SLIDE = 0.5;
constexpr double BANNER_STAY = 2;
constexpr double BANNER_LEAVE = 0.25;
constexpr double BANNER_GROWTH = 3;
constexpr double BANNER_DRIFT = 50;

BitmapSequenceItemPtr render(const std::string& art, double scale) {
    return BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*rt::ArtLibrary::load(art), scale, scale);
}

std::vector<BitmapSequenceItemPtr> renderFrames(const std::string& art, double scale) {
    return BitmapSequenceConverter::convertMovieClipToBitmapSequence(*rt::ArtLibrary::load(art), scale, scale);
}

// Moves an object so that its bounds (in its parent) have their left or
// right edge, top or centre, where asked.
rt::Rect boundsInParent(const rt::DisplayObject& o) { return o.getBounds(o.parent()); }

void setLeft(rt::DisplayObject& o, double left) { o.x += left - boundsInParent(o).x; }
void setRight(rt::DisplayObject& o, double right) {
    const rt::Rect b = boundsInParent(o);
    o.x += right - (b.x + b.width);
}
void setCentreY(rt::DisplayObject& o, double centre) {
    const rt::Rect b = boundsInParent(o);
    o.y += centre - (b.y + b.height / 2);
}

}  // namespace

double MapScreen::hudScale() {
    const GlobalUtil& g = GlobalUtil::instance();
    return g.isWider ? g.bgScaleFactor : g.scaleFactor;
}

void MapScreen::validateMapDisplay(rt::DisplayObject& map, const rt::Rect& content, double w, double h) {
    if (content.width <= 0 || content.height <= 0) return;
    // Too short or too narrow: the smallest scale that covers both ways, so
    // that fitting the height never leaves the width short.
    if (content.height * map.scaleY < h || content.width * map.scaleX < w)
        map.scaleX = map.scaleY = std::max(h / content.height, w / content.width);
    else if (map.scaleX > 1)
        map.scaleX = map.scaleY = 1;
    const double s = map.scaleX;
    const double left = content.x * s, right = (content.x + content.width) * s;
    const double top = content.y * s, bottom = (content.y + content.height) * s;
    if (map.x + left > 0)
        map.x = -left;
    else if (map.x + right < w)
        map.x = w - right;
    if (map.y + top > 0)
        map.y = -top;
    else if (map.y + bottom < h)
        map.y = h - bottom;
}

MapScreen::MapScreen() = default;
MapScreen::~MapScreen() = default;

void MapScreen::init(std::function<void()> ready, const ScreenData& data) {
    _showDay = ScreenRequests::flag(data, "MapScreen");
    const GlobalUtil& g = GlobalUtil::instance();
    _root = std::make_shared<rt::Container>();
    _map = std::make_shared<rt::Container>();
    _map->name = "map";
    _map->x = g.fullScreenWidth / 2.0;
    _map->y = g.fullScreenHeight / 2.0;
    _root->addChild(_map);

    const double sf = g.scaleFactor;
    _padlockPicture = render(ART_PADLOCK, PADLOCK_SCALE * sf);
    _lockStarPicture = render(ART_STAR, LOCK_STAR_SCALE * sf);  // a new clip shows frame 1
    _fame = PlayerData::instance().fame();

    Scheduler& scheduler = Scheduler::instance();
    scheduler.addJob([this] { addMapArt(); });
    scheduler.addJob([this] { addObjects(0, FIRST_JOB_PLACES); });
    scheduler.addJob([this] {
        addObjects(FIRST_JOB_PLACES, PLACES.size());
        finishBuild();
    });
    scheduler.startProcess(std::move(ready));
}

void MapScreen::addMapArt() {
    if (!_map) return;
    auto art = std::make_shared<PictureBitmap>(render(ART_MAP, GlobalUtil::instance().scaleFactor * MAX_ZOOM));
    art->name = ART_MAP;
    _map->addChild(art);
}

void MapScreen::addObjects(size_t from, size_t to) {
    if (!_map) return;
    const double sf = GlobalUtil::instance().scaleFactor;
    const double k = sf * MAX_ZOOM;
    for (size_t i = from; i < to; ++i) {
        const Place& p = PLACES[i];
        auto place = std::make_shared<ClickableObject>(render(p.art, k), [this](ClickableObject& o) { onPlace(o); },
                                                       static_cast<int>(i));
        place->name = p.art;
        place->x = p.x * k;
        place->y = p.y * k;
        _map->addChild(place);
        _places.push_back(place);
        Lock lock;
        if (isOpen(p, _fame)) {
            place->activate();
        } else {
            auto padlock = std::make_shared<PictureBitmap>(_padlockPicture);
            padlock->x += place->x;
            padlock->y += place->y;
            _map->addChild(padlock);
            lock.padlock = padlock;
            const double w = _lockStarPicture ? _lockStarPicture->bitmapData->width() : 0;
            const double g = LOCK_STAR_GAP * sf;
            for (int s = 0; s < p.fame; ++s) {
                auto star = std::make_shared<PictureBitmap>(_lockStarPicture);
                // Placed by its bitmap's top-left corner, not by its registration point.
                const double left = place->x - p.fame * (w + g) / 2 + s * (w + g);
                const double top = place->y + LOCK_STARS_BELOW * sf;
                star->x = left;
                star->y = top;
                _map->addChild(star);
                lock.stars.push_back(star);
            }
        }
        _locks.push_back(std::move(lock));
    }
}

void MapScreen::finishBuild() {
    if (!_map) return;
    const GlobalUtil& g = GlobalUtil::instance();
    const double k = g.scaleFactor * MAX_ZOOM;
    _content = _map->getBounds(_map.get());
    _map->scaleX = _map->scaleY = 1;
    const Place& hq = PLACES[HQ_PLACE];
    _map->x = g.fullScreenWidth / 2.0 - hq.x * k;
    _map->y = g.fullScreenHeight / 2.0 - hq.y * k;
    clampView();
    createHUD();
    _panning = std::make_unique<PanningUtil>([this](double dx, double dy) { onStep(dx, dy); });
    _tutorial = std::make_shared<Tutorial>(TUTORIAL_PAGES, [this](ClickableObject&) { onTutorialButton(); });
    _menu = std::make_shared<MapMenuPopUp>();
}

void MapScreen::createHUD() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double w = g.fullScreenWidth, h = g.fullScreenHeight;
    const double s = hudScale();
    _hud = std::make_shared<rt::Container>();
    _hud->name = "hud";
    _root->addChild(_hud);

    auto bar = std::make_shared<PictureBitmap>(render(ART_BAR, s));
    bar->name = ART_BAR;
    bar->alpha = BAR_ALPHA;
    _hud->addChild(bar);
    {
        const rt::Rect b = boundsInParent(*bar);
        bar->x += w / 2 - (b.x + b.width / 2);
        bar->y -= b.y;
    }
    const rt::Rect barBounds = boundsInParent(*bar);
    const double barMiddle = barBounds.y + barBounds.height / 2;

    const PlayerData& profile = PlayerData::instance();
    auto cash = std::make_shared<TextDisplay>(
        DisplayableText({LOC_MONEY, "$", Localization::numberFormat(static_cast<double>(profile.cash()))}),
        HUD_TEXT_SIZE, 0xFFFFFF, s);
    cash->name = "cash";
    _hud->addChild(cash);
    setLeft(*cash, CASH_LEFT * s);
    setCentreY(*cash, barMiddle);

    const auto menuFrames = renderFrames(ART_MENU_BUTTON, s);
    _menuButton = std::make_shared<Button>(menuFrames.at(0), menuFrames.size() > 1 ? menuFrames[1] : menuFrames[0],
                                           [this](Button&) {
                                               disableAll();
                                               if (_parent) _menu->show(*_parent, [this] { enableAll(); });
                                           });
    _menuButton->name = "menuButton";
    _hud->addChild(_menuButton);
    setRight(*_menuButton, w - MENU_RIGHT * s);
    setCentreY(*_menuButton, barMiddle);
    _menuButton->activate();

    const auto starFrames = renderFrames(ART_STAR, HUD_STAR_SCALE * s);
    _stars = std::make_shared<RankingDisplay>(starFrames.at(0), starFrames.size() > 1 ? starFrames[1] : starFrames[0],
                                              5, s, 5, profile.fame());
    _stars->name = "fameStars";
    _hud->addChild(_stars);
    setRight(*_stars, boundsInParent(*_menuButton).x - STARS_GAP * s);
    setCentreY(*_stars, barMiddle);

    auto fameLabel = std::make_shared<TextDisplay>(LOC_FAME, HUD_TEXT_SIZE, 0xFFFFFF, s);
    fameLabel->name = "fameLabel";
    _hud->addChild(fameLabel);
    setRight(*fameLabel, boundsInParent(*_stars).x - FAME_LABEL_GAP * s);
    setCentreY(*fameLabel, barMiddle);

    _mute = std::make_shared<MuteToggle>();
    _mute->name = "muteToggle";
    _hud->addChild(_mute);
    setLeft(*_mute, CORNER_MARGIN * s);
    {
        const rt::Rect b = boundsInParent(*_mute);
        _mute->y += h - CORNER_MARGIN * s - (b.y + b.height);
    }

    if (ServerInterface::instance().loggedIn() &&
        AssignmentManager::instance().assignmentCount < AssignmentManager::MAX_COUNT) {
        _assignments = std::make_shared<AssignmentUI>();
        _assignments->name = "assignments";
        _assignments->x = w / 2;
        _assignments->y = barBounds.y + barBounds.height;
        _hud->addChild(_assignments);
    }
}

void MapScreen::show(rt::Container& parent) {
    _parent = &parent;
    parent.addChild(_root);
    _zoom = _map->addEventListener(rt::EventType::Zoom, [this](rt::Event& e) { onZoom(e); });
    _press = _map->addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) { onPress(e); });

    const GlobalUtil& g = GlobalUtil::instance();
    const auto& button = _tutorial->tutorialButton();
    parent.addChild(button);
    {
        const rt::Rect b = boundsInParent(*button);
        button->x += g.fullScreenWidth - CORNER_MARGIN * g.scaleFactor - (b.x + b.width);
        button->y += g.fullScreenHeight - CORNER_MARGIN * g.scaleFactor - (b.y + b.height);
    }
    // Recorded and saved at once: it opens by itself once a profile, even if the game ends while it shows.
    if (PlayerData::instance().isTutorialFirstTime(TUTORIAL_KEY)) {
        disableAll();
        _tutorial->showTutorial([this] { enableAll(); });
    }
    if (_showDay) startDayBanner();
    rt::Analytics::event(USAGE_EVENT);
    SoundUtil::playBGM(BGM_HUB);
}

void MapScreen::startDayBanner() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double w = g.fullScreenWidth, middle = g.fullScreenHeight / 2.0, sf = g.scaleFactor;
    auto tour = std::make_shared<TextDisplay>(LOC_QZTOUR, BANNER_SIZE, 0xFFFFFF, sf, 0.7, false);
    auto day = std::make_shared<TextDisplay>(
        lprintf(LOC_DAY, {{"day", std::to_string(PlayerData::instance().currentDay())}}), BANNER_SIZE, 0xFFFFFF, sf,
        0.7, false);
    tour->name = "bannerTour";
    day->name = "bannerDay";
    for (const auto& text : {tour, day}) {
        text->pointerEnabled = false;
        text->pointerChildren = false;
        _root->addChild(text);
        _banner.push_back(text);
    }
    // Their origins are their centres.
    const rt::Rect a = tour->getBounds(tour.get()), b = day->getBounds(day.get());
    tour->x = -a.width / 2;
    tour->y = middle - BANNER_GAP * sf - (a.y + a.height);
    day->x = w + b.width / 2;
    day->y = middle + BANNER_GAP * sf - b.y;

    std::weak_ptr<TextDisplay> weakTour = tour, weakDay = day;
    auto leave = [this, weakTour, weakDay, sf] {
        const auto t = weakTour.lock(), d = weakDay.lock();
        if (!t || !d) return;
        auto grow = [](const std::shared_ptr<TextDisplay>& text, double y, std::function<void()> done) {
            rt::Tween::to(text, BANNER_LEAVE,
                          {{rt::Prop::ScaleX, BANNER_GROWTH}, {rt::Prop::ScaleY, BANNER_GROWTH}, {rt::Prop::Alpha, 0},
                           {rt::Prop::Y, y}},
                          {.onComplete = std::move(done)});
        };
        grow(t, t->y - BANNER_DRIFT * sf, [weakTour] {
            if (auto text = weakTour.lock()) text->removeFromParent();
        });
        grow(d, d->y + BANNER_DRIFT * sf, [this, weakDay] {
            if (auto text = weakDay.lock()) text->removeFromParent();
            _banner.clear();
        });
    };
    rt::Tween::to(tour, BANNER_SLIDE, {{rt::Prop::X, w / 2}}, {.delay = BANNER_DELAY, .ease = rt::Ease::CubicOut});
    rt::Tween::to(day, BANNER_SLIDE, {{rt::Prop::X, w / 2}},
                  {.delay = BANNER_DELAY, .ease = rt::Ease::CubicOut, .onComplete = [this, leave] {
                       if (_root) rt::Tween::delayedCall(_root.get(), BANNER_STAY, leave);
                   }});
}

IScreenPtr MapScreen::screenFor(Target target) {
    switch (target) {
        case Target::Bank: return std::make_shared<BankScreen>();
        case Target::Training: return std::make_shared<TrainingScreen>();
        case Target::CandyStore: return std::make_shared<CandyStoreScreen>();
        case Target::MusicStore: return std::make_shared<MusicStoreScreen>();
        case Target::Venue:
        case Target::Studio: return std::make_shared<SongSelectionScreen>();
        case Target::Network: return std::make_shared<NetworkSelectionScreen>();
        default: return nullptr;
    }
}

void MapScreen::onPlace(ClickableObject& object) {
    if (object.tag < 0 || static_cast<size_t>(object.tag) >= PLACES.size()) return;
    const Place& place = PLACES[static_cast<size_t>(object.tag)];
    if (place.target == Target::Network && !ServerInterface::instance().loggedIn()) {
        disableAll();
        PopUpHandler::instance().showNotification(*_parent, LOC_MUSTLOG, [this] { enableAll(); });
        return;
    }
    if (place.area >= 0) BackgroundReference::currentArea = place.area;
    if (place.achievement) AchievementReference::instance().obtainAchievement(AchievementReference::WMIT);
    disableAll();
    if (IScreenPtr next = screenFor(place.target)) {
        // The song list opens in venue mode for a venue, in studio mode otherwise.
        TransitionScreen::instance().loadNextScreen(next, place.target == Target::Venue ? ScreenData(true) : ScreenData());
        return;
    }
    // A place whose screen is not built yet tells where the player is and the map stays.
    PopUpHandler::instance().showNotification(*_parent, place.nameId, [this] { enableAll(); });
}

void MapScreen::onPress(rt::Event& e) {
    if (!_parent || !_panning) return;
    // Further presses wait for this one's release.
    _press.disconnect();
    _move = _parent->addEventListener(rt::EventType::PointerMove, [this](rt::Event& ev) { onMove(ev); });
    _release = _parent->addEventListener(rt::EventType::PointerUp, [this](rt::Event& ev) { onRelease(ev); });
    _travel = 0;
    _panning->press(e.stageX, e.stageY);
}

void MapScreen::onMove(rt::Event& e) {
    _panning->move(e.stageX, e.stageY);
    if (_travel > DRAG_THRESHOLD) _map->pointerChildren = false;
}

void MapScreen::onRelease(rt::Event&) {
    _press = _map->addEventListener(rt::EventType::PointerDown, [this](rt::Event& ev) { onPress(ev); });
    _move.disconnect();
    _release.disconnect();
    _panning->release();
    if (_enabled) _map->pointerChildren = true;
}

void MapScreen::onStep(double dx, double dy) {
    _travel += dx * dx + dy * dy;
    _map->x += dx;
    _map->y += dy;
    clampView();
}

void MapScreen::onZoom(rt::Event& e) {
    const double factor = (e.scaleX + e.scaleY) / 2;
    _map->scaleX *= factor;
    _map->scaleY = _map->scaleX;
    clampView();
}

void MapScreen::clampView() {
    const GlobalUtil& g = GlobalUtil::instance();
    validateMapDisplay(*_map, _content, g.fullScreenWidth, g.fullScreenHeight);
}

void MapScreen::disableAll() {
    _enabled = false;
    ScreenLayout::setInput(_map.get(), _tutorial.get(), false);
}

void MapScreen::enableAll() {
    _enabled = true;
    ScreenLayout::setInput(_map.get(), _tutorial.get(), true);
}

void MapScreen::onTutorialButton() {
    disableAll();
    _tutorial->showTutorial([this] { enableAll(); });
}

int MapScreen::lockStars(size_t place) const {
    return place < _locks.size() ? static_cast<int>(_locks[place].stars.size()) : 0;
}

bool MapScreen::hasPadlock(size_t place) const { return place < _locks.size() && _locks[place].padlock; }

void MapScreen::pause() {
    SoundUtil::stopAllSFX();
    SoundUtil::stopBGM();
}

void MapScreen::resume() { SoundUtil::playBGM(BGM_HUB); }

void MapScreen::remove() {
    // The listeners on the parent would outlive the map; the others end with it.
    _move.disconnect();
    _release.disconnect();
    for (const auto& place : _places) place->remove();
    if (_menuButton) _menuButton->remove();
    if (_panning) _panning->cleanUp();
    if (_tutorial) _tutorial->remove();
    if (_menu) _menu->remove();
    if (_mute) _mute->remove();
    if (_stars) _stars->remove();
    if (_assignments) _assignments->remove();
    // The banner's animations and delayed calls belong to the root's subtree.
    if (_root) rt::Tween::teardown(*_root);
    _places.clear();
    _locks.clear();
    _banner.clear();
    _panning.reset();
    _tutorial.reset();
    _menu.reset();
    _mute.reset();
    _stars.reset();
    _assignments.reset();
    _menuButton.reset();
    _hud.reset();
    _map.reset();
    _root.reset();
    _parent = nullptr;
}

}  // namespace zandrel

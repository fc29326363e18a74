/*
 * Builds the town map in scheduled jobs, lays the bar and corner controls over it, and turns
 * clicks on open places into the next screen. init queues the jobs; show must wait until they are
 * done, since it uses the map and the tutorial that they complete. Pans and zooms change _map
 * directly and then pass through clampView, which corrects scale and position. Pop-ups and the
 * tutorial switch input off through disableAll and on through enableAll, and _enabled keeps a drag
 * that ends in between from switching it on too early.
 */
#include "screens/map/MapScreen.hpp"

#include <algorithm>
#include <stdexcept>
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
#include "runtime/display/Shape.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/bank/BankScreen.hpp"
#include "screens/hq/HQScreen.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/map/AssignmentUI.hpp"
#include "screens/map/MapMenuPopUp.hpp"
#include "screens/map/MuteToggle.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/production/ProductionScreen.hpp"
#include "screens/misc/RankingDisplay.hpp"
#include "screens/misc/RimmedPlate.hpp"
#include "screens/network/NetworkSelectionScreen.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "screens/stores/CandyStoreScreen.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/training/TrainingScreen.hpp"
#include "server/ServerInterface.hpp"

namespace zandrel {

namespace {

// A locked place: a padlock on it and, in a row under it, the stars it still asks for.
// The row lies on a paper tag hung from the padlock, so that a lock near the
// top edge, seen through the status bar, reads as the place's lock and not as
// more fame stars.
struct LockLook {
    double padlockScale, starScale, starGap, starsBelow;
    uint32_t tagRgb, rimRgb;
    double tagPad, rim, tagCorner;
};
constexpr LockLook LOCK{.padlockScale = 0.6, .starScale = 0.5, .starGap = 10, .starsBelow = 30,
                        .tagRgb = 0xF7F3E9, .rimRgb = 0x2B2140, .tagPad = 6, .rim = 2, .tagCorner = 10};

// The top bar: the cash from the left; the menu button, the fame stars and
// their label from the right; the mute toggle and the shop buttons in the corners.
// The cash and the fame-and-menu group each sit on a pill of ink on the bar,
// so that the town seen through the bar (a place's lock star beside the fame
// stars) never reads as part of them.
struct HudLook {
    // Lengths here are multiplied by hudScale, not by scaleFactor as those of the locks and the
    // banner are. starsGap lies between the stars and the menu button, fameLabelGap between the
    // label and the stars.
    double barAlpha, textSize, cashLeft, menuRight, starsGap, fameLabelGap, starScale, cornerMargin;
    uint32_t pillRgb;
    double pillAlpha, pillPad, pillInset;
};
constexpr HudLook HUD{.barAlpha = 0.7, .textSize = 30, .cashLeft = 40, .menuRight = 20, .starsGap = 10,
                      .fameLabelGap = 5, .starScale = 0.6, .cornerMargin = 5, .pillRgb = 0x2B2140,
                      .pillAlpha = 0.92, .pillPad = 12, .pillInset = 6};

// The day banner's two lines: their size and gap, the slide in after a
// delay, the stay, and the leave, growing and drifting apart.
// Each line rides on an ink plate, so that it reads over any part of the town.
struct BannerLook {
    // The times follow one another: the slide ends 1.5 seconds after the start, the leave begins
    // at 3.5 and ends at 3.75. growth is the scale the lines end at, drift how far each moves from
    // the middle meanwhile.
    double size, gap, delay, slide, stay, leave, growth, drift;
    uint32_t plateRgb;
    double plateAlpha, platePad, plateCorner;
};
constexpr BannerLook BANNER{.size = 55, .gap = 10, .delay = 1, .slide = 0.5, .stay = 2, .leave = 0.25, .growth = 3,
                            .drift = 50, .plateRgb = 0x2B2140, .plateAlpha = 0.82, .platePad = 10, .plateCorner = 22};

BitmapSequenceItemPtr render(const std::string& art, double scale) {
    return BitmapSequenceConverter::artPicture(art, scale, scale);
}

std::vector<BitmapSequenceItemPtr> renderFrames(const std::string& art, double scale) {
    return BitmapSequenceConverter::artFrames(art, scale, scale);
}

// Moves an object so that its bounds (in its parent) have their left or
// right edge, top or centre, where asked.
rt::Rect boundsInParent(const rt::DisplayObject& o) { return o.getBounds(o.parent()); }

// x places the object's origin, not its edge, so the object is shifted by as much as the edge is
// off: with the left edge at 12 and 40 asked, x grows by 28. The object must already be in its
// parent, in whose coordinates the bounds are taken.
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

// The jobs must run in this order: children added later lie on top, and finishBuild measures the
// complete map. Each job does nothing when it finds no map.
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
    _padlockPicture = render(ART.padlock, LOCK.padlockScale * sf);
    _lockStarPicture = render(ART.star, LOCK.starScale * sf);  // a new clip shows frame 1
    // Read once, so that places built in different jobs are judged by the same fame.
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

// Rendered for the largest zoom, so that a map scale of 1 shows the picture at full detail and
// smaller scales only shrink it.
void MapScreen::addMapArt() {
    if (!_map) return;
    auto art = std::make_shared<PictureBitmap>(render(ART.map, GlobalUtil::instance().scaleFactor * MAX_ZOOM));
    art->name = ART.map;
    _map->addChild(art);
}

// Builds the places from up to, but not including, to. _places and _locks each gain one entry per
// place, an empty lock for an open one, so their indices match PLACES and the tags as long as the
// ranges come in order and without gaps.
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
            const double g = LOCK.starGap * sf;
            // Each star takes a cell of its width plus the gap, and the cells are centred on the
            // place: with a width of 30, a gap of 10 and three stars, the left edges lie at x -
            // 60, x - 20 and x + 20.
            for (int s = 0; s < p.fame; ++s) {
                auto star = std::make_shared<PictureBitmap>(_lockStarPicture);
                // Placed by its bitmap's top-left corner, not by its registration point.
                const double left = place->x - p.fame * (w + g) / 2 + s * (w + g);
                const double top = place->y + LOCK.starsBelow * sf;
                star->x = left;
                star->y = top;
                _map->addChild(star);
                lock.stars.push_back(star);
            }
            // Comes after the loop because the tag is measured from the stars and inserted at the
            // padlock's index, so all of them must already be on the map.
            lock.tag = addLockTag(lock);
        }
        _locks.push_back(std::move(lock));
    }
}

// Joins the stars' bounds into one row and draws the plate round it: at scale factor 1, a row of
// 110 by 30 gets a tag of 122 by 42. A lock without stars gets no tag.
std::shared_ptr<rt::Shape> MapScreen::addLockTag(const Lock& lock) {
    if (lock.stars.empty()) return nullptr;
    const double sf = GlobalUtil::instance().scaleFactor;
    rt::Rect row = boundsInParent(*lock.stars.front());
    for (const auto& star : lock.stars) row = row.united(boundsInParent(*star));
    const double pad = LOCK.tagPad * sf, rim = LOCK.rim * sf, corner = LOCK.tagCorner * sf;
    auto tag = std::make_shared<rt::Shape>();
    tag->name = "lockTag";
    tag->pointerEnabled = false;
    RimmedPlate::draw(*tag, {row.x - pad, row.y - pad, row.width + 2 * pad, row.height + 2 * pad},
                      {.corner = corner, .rim = rim, .rimRgb = LOCK.rimRgb, .faceRgb = LOCK.tagRgb});
    // Under the padlock, whose body overlaps the tag's top: the tag hangs from it.
    _map->addChildAt(tag, _map->childIndex(lock.padlock.get()));
    return tag;
}

void MapScreen::finishBuild() {
    if (!_map) return;
    const GlobalUtil& g = GlobalUtil::instance();
    const double k = g.scaleFactor * MAX_ZOOM;
    // Measured in the map's own coordinates, so it stays right however the map is moved or scaled
    // later. It must be taken after the last place and lock are added and before clampView, which
    // uses it.
    _content = _map->getBounds(_map.get());
    _map->scaleX = _map->scaleY = 1;
    const Place& hq = PLACES[HQ_PLACE];
    // Puts the HQ place in the middle: on a screen 1000 wide, with the place at 700 in the map, x
    // becomes -200 and the place lands at 500. clampView then corrects the position if an edge
    // would show.
    _map->x = g.fullScreenWidth / 2.0 - hq.x * k;
    _map->y = g.fullScreenHeight / 2.0 - hq.y * k;
    clampView();
    createHUD();
    _panning = std::make_unique<PanningUtil>([this](double dx, double dy) { onStep(dx, dy); });
    _tutorial = std::make_shared<Tutorial>(TUTORIAL.clip, [this](ClickableObject&) { onTutorialButton(); });
    _menu = std::make_shared<MapMenuPopUp>();
}

// A full-width colon brings its own room, so the space before the dollar sign is left out after
// it. The number passes through double, which is exact for whole amounts up to 2^53.
std::string MapScreen::cashLine(int64_t cash) {
    const std::string label = Localization::getTranslation(SharedText::MONEY);
    const bool wideColon = label.ends_with("\uFF1A");
    return label + (wideColon ? "$" : " $") + Localization::numberFormat(static_cast<double>(cash));
}

// Works from the edges inwards: the cash from the left; from the right the menu button, then the
// stars measured from the button and the label measured from the stars. Each item is added before
// it is placed, because the helpers measure in the parent. The pills come after the items whose
// bounds give their widths.
void MapScreen::createHUD() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double w = g.fullScreenWidth, h = g.fullScreenHeight;
    const double s = hudScale();
    _hud = std::make_shared<rt::Container>();
    _hud->name = "hud";
    _root->addChild(_hud);

    auto bar = std::make_shared<PictureBitmap>(render(ART.bar, s));
    bar->name = ART.bar;
    bar->alpha = HUD.barAlpha;
    _hud->addChild(bar);
    {
        const rt::Rect b = boundsInParent(*bar);
        bar->x += w / 2 - (b.x + b.width / 2);
        bar->y -= b.y;
    }
    const rt::Rect barBounds = boundsInParent(*bar);
    const double barMiddle = barBounds.y + barBounds.height / 2;

    const PlayerData& profile = PlayerData::instance();
    auto cash = std::make_shared<TextDisplay>(cashLine(profile.cash()), HUD.textSize, 0xFFFFFF, s);
    cash->name = "cash";
    _hud->addChild(cash);
    setLeft(*cash, HUD.cashLeft * s);
    setCentreY(*cash, barMiddle);

    const auto menuFrames = renderFrames(ART.menuButton, s);
    _menuButton = std::make_shared<Button>(menuFrames.at(0), menuFrames.size() > 1 ? menuFrames[1] : menuFrames[0],
                                           [this](Button&) {
                                               disableAll();
                                               if (_parent) _menu->show(*_parent, [this] { enableAll(); });
                                           });
    _menuButton->name = "menuButton";
    _hud->addChild(_menuButton);
    setRight(*_menuButton, w - HUD.menuRight * s);
    setCentreY(*_menuButton, barMiddle);
    _menuButton->activate();

    const auto starFrames = renderFrames(ART.star, HUD.starScale * s);
    _stars = std::make_shared<RankingDisplay>(starFrames.at(0), starFrames.size() > 1 ? starFrames[1] : starFrames[0],
                                              5, s, 5, profile.fame());
    _stars->name = "fameStars";
    _hud->addChild(_stars);
    setRight(*_stars, boundsInParent(*_menuButton).x - HUD.starsGap * s);
    setCentreY(*_stars, barMiddle);

    auto fameLabel = std::make_shared<TextDisplay>(SharedText::FAME, HUD.textSize, 0xFFFFFF, s);
    fameLabel->name = "fameLabel";
    _hud->addChild(fameLabel);
    setRight(*fameLabel, boundsInParent(*_stars).x - HUD.fameLabelGap * s);
    setCentreY(*fameLabel, barMiddle);

    const double pillTop = barBounds.y + HUD.pillInset * s, pillHeight = barBounds.height - 2 * HUD.pillInset * s;
    // Inserted just above the bar, and so behind the texts and buttons, although it is drawn after
    // them. With a bar 60 high at scale 1, the pill is 48 high and its corner of 24 rounds the
    // ends fully.
    auto pill = [&](const char* name, double left, double right) {
        auto shape = std::make_shared<rt::Shape>();
        shape->name = name;
        shape->pointerEnabled = false;
        shape->beginFill(HUD.pillRgb, HUD.pillAlpha);
        shape->drawRoundRect(left, pillTop, right - left, pillHeight, pillHeight / 2);
        shape->endFill();
        _hud->addChildAt(shape, _hud->childIndex(bar.get()) + 1);
    };
    const rt::Rect cashBounds = boundsInParent(*cash), fameBounds = boundsInParent(*fameLabel);
    pill("cashPill", cashBounds.x - HUD.pillPad * s, cashBounds.x + cashBounds.width + HUD.pillPad * s);
    pill("famePill", fameBounds.x - HUD.pillPad * s, w - HUD.menuRight * s + HUD.pillPad * s);

    _mute = std::make_shared<MuteToggle>();
    _mute->name = "muteToggle";
    _hud->addChild(_mute);
    setLeft(*_mute, HUD.cornerMargin * s);
    {
        const rt::Rect b = boundsInParent(*_mute);
        _mute->y += h - HUD.cornerMargin * s - (b.y + b.height);
    }

    // The board is made only for a logged-in player whose assignmentCount is below MAX_COUNT;
    // otherwise _assignments stays null.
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

    // Recorded at once: it opens by itself once a profile, even if the game ends while it shows.
    // The day banner waits for a first visit's tutorial to close, so that it
    // never plays half seen at the panel's edges.
    _tutorial->attach(parent, Anchor::BottomRight, HUD.cornerMargin, TUTORIAL, [this] { disableAll(); },
                      [this] {
                          // A later opening goes through onTutorialButton, which passes a callback
                          // of its own that does not start the banner.
                          enableAll();
                          if (_showDay) startDayBanner();
                      });
    if (_showDay && !_tutorial->isOpen()) startDayBanner();
    rt::Analytics::event(USAGE_EVENT);
    SoundUtil::playBGM(BGM_HUB);
}

// The tour line slides in from the left and the day line from the right; both stay, then grow and
// fade together. The distance from the middle comes from the bare text, the starting place from
// the bounds with the plate, so the bounds are taken twice.
void MapScreen::startDayBanner() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double w = g.fullScreenWidth, middle = g.fullScreenHeight / 2.0, sf = g.scaleFactor;
    auto tour = std::make_shared<TextDisplay>(TEXT.qztour, BANNER.size, 0xFFFFFF, sf, 0.7, false);
    auto day = std::make_shared<TextDisplay>(
        lprintf(TEXT.day, {{"day", std::to_string(PlayerData::instance().currentDay())}}), BANNER.size, 0xFFFFFF, sf,
        0.7, false);
    tour->name = "bannerTour";
    day->name = "bannerDay";
    // The lines are placed by their text, as before their plates were added.
    const rt::Rect a = tour->getBounds(tour.get()), b = day->getBounds(day.get());
    for (const auto& text : {tour, day}) {
        text->addPlate("bannerPlate", BANNER.plateRgb, BANNER.plateAlpha, BANNER.platePad * sf, BANNER.plateCorner * sf);
        text->pointerEnabled = false;
        text->pointerChildren = false;
        _root->addChild(text);
        _banner.push_back(text);
    }
    // Their origins are their centres. They wait wholly outside the screen,
    // plates too, so that no edge of a plate shows before they slide in.
    const rt::Rect platedTour = tour->getBounds(tour.get()), platedDay = day->getBounds(day.get());
    // With plated bounds from -200 to 200, this line starts at x -200 with its right edge at 0; on
    // a screen 1000 wide the day line starts at 1200 with its left edge at 1000.
    tour->x = -(platedTour.x + platedTour.width);
    tour->y = middle - BANNER.gap * sf - (a.y + a.height);
    day->x = w - platedDay.x;
    day->y = middle + BANNER.gap * sf - b.y;

    // Held weakly, so that the callbacks do not keep the lines alive; when a line is gone, leave
    // does nothing.
    std::weak_ptr<TextDisplay> weakTour = tour, weakDay = day;
    auto leave = [this, weakTour, weakDay, sf] {
        const auto t = weakTour.lock(), d = weakDay.lock();
        if (!t || !d) return;
        auto grow = [](const std::shared_ptr<TextDisplay>& text, double y, std::function<void()> done) {
            rt::Tween::to(text, BANNER.leave,
                          {{rt::Prop::ScaleX, BANNER.growth}, {rt::Prop::ScaleY, BANNER.growth}, {rt::Prop::Alpha, 0},
                           {rt::Prop::Y, y}},
                          {.onComplete = std::move(done)});
        };
        grow(t, t->y - BANNER.drift * sf, [weakTour] {
            if (auto text = weakTour.lock()) text->removeFromParent();
        });
        grow(d, d->y + BANNER.drift * sf, [this, weakDay] {
            if (auto text = weakDay.lock()) text->removeFromParent();
            _banner.clear();
        });
    };
    rt::Tween::to(tour, BANNER.slide, {{rt::Prop::X, w / 2}}, {.delay = BANNER.delay, .ease = rt::Ease::CubicOut});
    // Only this line carries the next step, since both slide alike and leave must run once. The
    // delayed call is tied to the root, so that remove can end it with the root's other
    // animations.
    rt::Tween::to(day, BANNER.slide, {{rt::Prop::X, w / 2}},
                  {.delay = BANNER.delay, .ease = rt::Ease::CubicOut, .onComplete = [this, leave] {
                       if (_root) rt::Tween::delayedCall(_root.get(), BANNER.stay, leave);
                   }});
}

// Makes a new screen on each call. With no default, a compiler can warn of a Target missing from
// the switch; the throw is reached only by a value outside the cases.
IScreenPtr MapScreen::screenFor(Target target) {
    switch (target) {
        case Target::Production: return std::make_shared<ProductionScreen>();
        case Target::Bank: return std::make_shared<BankScreen>();
        case Target::HQ: return std::make_shared<HQScreen>();
        case Target::Training: return std::make_shared<TrainingScreen>();
        case Target::CandyStore: return std::make_shared<CandyStoreScreen>();
        case Target::MusicStore: return std::make_shared<MusicStoreScreen>();
        case Target::Venue:
        case Target::Studio: return std::make_shared<SongSelectionScreen>();
        case Target::Network: return std::make_shared<NetworkSelectionScreen>();
    }
    throw std::logic_error("a map place without a screen");
}

// The login check comes before any change of state, so a refused click leaves the area and the
// achievements as they were. A negative area keeps currentArea. After the last disableAll nothing
// here gives the input back, since the next screen takes over.
void MapScreen::onPlace(ClickableObject& object) {
    if (object.tag < 0 || static_cast<size_t>(object.tag) >= PLACES.size()) return;
    const Place& place = PLACES[static_cast<size_t>(object.tag)];
    if (place.target == Target::Network && !ServerInterface::instance().loggedIn()) {
        disableAll();
        PopUpHandler::instance().showNotification(*_parent, TEXT.mustlog, [this] { enableAll(); });
        return;
    }
    if (place.area >= 0) BackgroundReference::currentArea = place.area;
    if (place.achievement) AchievementReference::instance().obtainAchievement(AchievementReference::WMIT);
    disableAll();
    // The song list opens in venue mode for a venue, in studio mode otherwise.
    TransitionScreen::instance().loadNextScreen(screenFor(place.target),
                                                place.target == Target::Venue ? ScreenData(true) : ScreenData());
}

// Move and release are heard on the parent, so a drag goes on when the pointer leaves the map. The
// travel is counted anew for each press.
void MapScreen::onPress(rt::Event& e) {
    if (!_parent || !_panning) return;
    // Further presses wait for this one's release.
    _press.disconnect();
    _move = _parent->addEventListener(rt::EventType::PointerMove, [this](rt::Event& ev) { onMove(ev); });
    _release = _parent->addEventListener(rt::EventType::PointerUp, [this](rt::Event& ev) { onRelease(ev); });
    _travel = 0;
    _panning->press(e.stageX, e.stageY);
}

// The steps that _panning reports add to _travel. Past the threshold the places get no more
// pointer events, so letting go over one is not taken for a click.
void MapScreen::onMove(rt::Event& e) {
    _panning->move(e.stageX, e.stageY);
    if (_travel > DRAG_THRESHOLD) _map->pointerChildren = false;
}

// If input was disabled during the drag, the places stay shut off and enableAll is left to bring
// them back.
void MapScreen::onRelease(rt::Event&) {
    _press = _map->addEventListener(rt::EventType::PointerDown, [this](rt::Event& ev) { onPress(ev); });
    _move.disconnect();
    _release.disconnect();
    _panning->release();
    if (_enabled) _map->pointerChildren = true;
}

// _travel sums squared step lengths, not the distance: one step of (3, 4) adds 25, while five
// steps of length 1 add 5, so small tremors count for little. It takes the steps before clamping,
// so pulling against the map's edge counts as a drag too.
void MapScreen::onStep(double dx, double dy) {
    _travel += dx * dx + dy * dy;
    _map->x += dx;
    _map->y += dy;
    clampView();
}

// Averages the two factors to keep both scales equal: 1.2 and 1.0 give 1.1. The map scales about
// its own origin, and clampView then corrects the result.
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

// _enabled is a flag, not a count: a single enableAll sets it again after several disableAll
// calls.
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

// Null for an open place, for a lock without stars and for an index not built.
std::shared_ptr<rt::Shape> MapScreen::lockTag(size_t place) const {
    return place < _locks.size() ? _locks[place].tag : nullptr;
}

// The animations are taken down through the root while it still exists, and the containers are
// released after that. Clearing the locks and the banner drops the references this screen holds to
// their objects.
void MapScreen::remove() {
    // The listeners on the parent would outlive the map; the others end with it.
    _move.disconnect();
    _release.disconnect();
    if (_panning) _panning->cleanUp();
    ScreenLayout::release(_places, _menuButton, _tutorial, _menu, _mute, _stars, _assignments);
    // The banner's animations and delayed calls belong to the root's subtree.
    if (_root) rt::Tween::teardown(*_root);
    _locks.clear();
    _banner.clear();
    ScreenLayout::release(_panning, _hud, _map, _root);
    _parent = nullptr;
}

}  // namespace zandrel

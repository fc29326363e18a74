/*
 * Runs one performance of a song, from the instrument choice through the count-in and the play to
 * the results and the way out. init() builds the layers and helpers, show() puts them on the
 * parent, and startGame() makes the note feed and calls restart(). From then on onFrame() derives
 * the song time from the clock and drives player, feed, notes and band with it, while touches and
 * keys reach the lanes through press() and release(). Each judged note comes back through
 * scoreCallback(). _state decides which calls still count: scoring, pausing and the song's end
 * need Running, and Leaving or Removed block a second exit.
 */
#include "screens/game/GameScreen.hpp"

#include <cmath>
#include <string>

#include "items/ItemHandler.hpp"
#include "items/ItemReference.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/KeyboardUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "rhythm/ChannelReference.hpp"
#include "rhythm/RhythmController.hpp"
#include "rhythm/RhythmHandler.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/app/App.hpp"
#include "runtime/art/ArtError.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "score/ScoreDisplayHandler.hpp"
#include "score/ScoreReference.hpp"
#include "screens/Notification.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/game/GameMenuPopUp.hpp"
#include "screens/game/GameScreenLinks.hpp"
#include "screens/game/InstrumentSelection.hpp"
#include "screens/game/ProgressBar.hpp"
#include "screens/misc/RimmedText.hpp"
#include "screens/game/ResolutionDisplay.hpp"
#include "screens/game/GigEnd.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "songs/SongData.hpp"
#include "songs/SongPlayer.hpp"
#include "sounds/NoteChartEntry.hpp"

namespace zandrel {

namespace {

// Applied to the panel's lowest child alone, so the labels and numbers above it stay opaque.
constexpr double SCORE_PANEL_ALPHA = 0.5;
// The song's name, centred at the top; design units.
constexpr double NAME_TOP = 30;

// Text sizes in design units: the panels' labels and numbers, the combo
// call-outs and the count-in.
struct TextSizes {
    double label, number, callOut, countIn, countInRim;
};
constexpr TextSizes TEXT_SIZE{.label = 20, .number = 22, .callOut = 50, .countIn = 100, .countInRim = 6};
constexpr uint32_t COUNT_IN_RIM = 0x2B2140;

// Turns a franchise song's beat list into chart entries, in list order. An entry that is no
// object, or whose "st" or "ch" is absent or not a number, is skipped rather than failing the
// song. Fractions are cut off: "st" 1500.7 becomes 1500.
std::vector<NoteChartEntry> chartOf(const ScreenData& beatList) {
    std::vector<NoteChartEntry> chart;
    for (const auto& e : beatList) {
        if (!e.is_object() || !e.contains("st") || !e.contains("ch") || !e["st"].is_number() || !e["ch"].is_number())
            continue;
        chart.push_back({static_cast<int>(e["st"].get<double>()), static_cast<int>(e["ch"].get<double>())});
    }
    return chart;
}

// A picture in a holder whose origin is the picture's registration point, so that it scales about it.
std::shared_ptr<rt::Container> holderOf(const BitmapSequenceItemPtr& item) {
    auto holder = std::make_shared<rt::Container>();
    holder->addChild(std::make_shared<PictureBitmap>(item));
    // Texts over the lanes never take a touch meant for a lane.
    holder->pointerChildren = false;
    // Both flags are needed: one covers the children, the other the holder itself.
    holder->pointerEnabled = false;
    return holder;
}

// Puts a big text on the screen's middle column, `down` of the screen's
// height from the top, at a scale and opacity it then grows or fades from.
void putBigText(rt::Container& main, const std::shared_ptr<rt::Container>& text, double down, double start) {
    const GlobalUtil& g = GlobalUtil::instance();
    text->x = g.fullScreenWidth / 2.0;
    text->y = g.fullScreenHeight * down;
    // One value serves both scale and opacity: the count-in starts at 1, full size and opaque,
    // while a call-out starts at 0, invisible and without size.
    text->scaleX = text->scaleY = start;
    text->alpha = start;
    main.addChild(text);
}

}  // namespace

GameScreen::GameScreen() = default;
GameScreen::~GameScreen() = default;

// Milliseconds from the app's timer. The start, stop and previous-frame marks are all read here,
// so their differences are valid times.
int64_t GameScreen::clockReading() const { return rt::App::current().timer(); }

// Reads the request first, because every build step below depends on its mode or song. The build
// order is also the drawing order within _main: background, lanes, then the interface on top.
// `ready` is handed to the scheduler only once the state is Built.
void GameScreen::init(std::function<void()> ready, const ScreenData& data) {
    _request = ScreenRequests::performance(data);
    _data = data;
    _tallimo = _request.franchise;

    auto end = [this] { onSongEnd(); };
    if (_tallimo) {
        // A franchise song is given to the player as the song object, with an empty note array and
        // length 0. It gets no picker, because its single beat list leaves no instrument to
        // choose.
        _player = std::make_unique<SongPlayer>(ScreenData::array(), 0, end, _request.song);
    } else {
        _player = std::make_unique<SongPlayer>(_request.song["array"],
                                               static_cast<int>(_request.song["length"].get<double>()), end);
        _picker = std::make_unique<InstrumentSelection>([this](int type) { startGame(type); }, [this] { onExit(); });
    }

    _main = std::make_shared<rt::Container>();
    buildTexts();
    buildBack();
    buildGameLayer();
    buildInterface();

    _menu = std::make_unique<GameMenuPopUp>();
    if (_request.mode == PerformanceRequest::Mode::Network) {
        const auto& maker = GameScreenLinks::instance().networkResolution;
        if (maker)
            _results = maker([this] { restart(); }, [this] { onExit(); }, _request.networkId,
                             static_cast<int>(_request.rating));
    }
    // Reached in every mode but Network, and there too when no maker is linked or the maker
    // returned nothing, so _results is set from here on.
    if (!_results)
        _results = std::make_unique<ResolutionDisplay>(
            [this] { restart(); },
            [this](Button&) {
                // The panel lets a gig's player out only once its end (and its day) is stored.
                _dayPassed = true;
                onExit();
            },
            isGig(), _tallimo);

    // Saves and retries live in a shared handler, so what the previous performance left there has
    // to go before this one starts.
    ItemHandler::instance().resetSaves();
    ItemHandler::instance().resetRetries();
    _state = State::Built;
    Scheduler::instance().startProcess(std::move(ready));
}

// Draws the call-outs and count-in words once, ahead of the run, so that showing one later only
// adds a finished picture to the screen. Each keeps its index: _callOuts[i] belongs to
// CALL_OUTS[i], and _countIns runs "3", "2", "1", then the rockon text.
void GameScreen::buildTexts() {
    const double sf = GlobalUtil::instance().scaleFactor;
    const bool malay = Localization::LANGUAGE() == Localization::MY;
    for (size_t i = 0; i < CALL_OUT_COUNT; ++i) {
        const CallOut& callOut = CALL_OUTS[i];
        const std::string count = std::to_string(callOut.combo) + " ";
        // The call-out for a combo of 20 is the one that ends in "!", and the one with an extra
        // word before the praise when `malay` is set.
        DisplayableText text = callOut.combo == 20
                                   ? DisplayableText{count, TEXT.combo, malay ? " SUNGGUH " : " ", callOut.praise, "!"}
                                   : DisplayableText{count, TEXT.combo, " ", callOut.praise};
        _callOuts[i] = holderOf(TextDisplay::generateBitmapSequenceItem(text, TEXT_SIZE.callOut, 0xFFFFFF, sf));
    }
    const DisplayableText counts[4] = {"3", "2", "1", TEXT.rockon};
    // White in a thick ink rim on a black glow: still legible over the pale
    // lanes while it grows and fades.
    for (size_t i = 0; i < _countIns.size(); ++i) {
        auto text = TextDisplay::generateBitmapSequenceItem(counts[i], TEXT_SIZE.countIn, 0xFFFFFF, sf, 0.7, false);
        auto rimmed = RimmedText::withRimAndGlow(text, COUNT_IN_RIM, TEXT_SIZE.countInRim, sf);
        rimmed->yOrigin = rimmed->bitmapData->height() / 2;  // it grows about its middle
        _countIns[i] = holderOf(rimmed);
    }
}

// Gig and network performances get the full stage with its band; practice and the mixer preview
// get one still picture and leave _members empty. The loops over _members then simply do nothing.
void GameScreen::buildBack() {
    _back = std::make_shared<rt::Container>();
    _main->addChild(_back);
    const auto mode = _request.mode;
    if (mode == PerformanceRequest::Mode::Gig || mode == PerformanceRequest::Mode::Network) {
        // currentArea is shared and initBackground() goes by it, so it has to be set before that
        // call.
        if (mode == PerformanceRequest::Mode::Network) BackgroundReference::currentArea = BackgroundReference::NETWORK;
        BackgroundReference::initBackground(_back, _members);
        return;
    }
    if (mode == PerformanceRequest::Mode::MixerPreview) BackgroundReference::currentArea = BackgroundReference::MIXER;
    const auto art = BackgroundReference::SelectionBackClass();
    // addBackground() throws when its art cannot be loaded. With no name or no such art the layer
    // stays empty instead, and the song can still be played.
    if (art && rt::ArtLibrary::exists(*art)) BackgroundReference::addBackground(*_back, *art);
}

// Builds the playing field around an origin at the middle of the screen's bottom edge, so points
// on the lanes have negative y. The children go in from back to front: lanes, lights, notes, the
// lanes' top piece, touch zones, grade words. Lanes count from 1 in the art and in
// ChannelReference but from 0 in the arrays, hence the k - 1.
void GameScreen::buildGameLayer() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    _game = std::make_shared<rt::Container>();
    _game->x = g.fullScreenWidth / 2.0;
    _game->y = g.fullScreenHeight;
    _main->addChild(_game);

    auto lane = rt::ArtLibrary::load(ART.lane);
    // The lights are pictures of their own, not part of the lanes' picture.
    std::array<rt::DisplayObjectPtr, LANE_COUNT> lightArt;
    // The lights are hidden before the lanes are rasterised; otherwise they would be drawn into
    // that picture and seem lit all the time.
    for (int k = 1; k <= LANE_COUNT; ++k) {
        lightArt[static_cast<size_t>(k - 1)] = lane->namedChild("light" + std::to_string(k));
        if (lightArt[static_cast<size_t>(k - 1)]) lightArt[static_cast<size_t>(k - 1)]->visible = false;
    }
    _game->addChild(std::make_shared<PictureBitmap>(BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*lane, sf, sf)));
    _lightLayer = std::make_shared<rt::Container>();
    for (int k = 1; k <= LANE_COUNT; ++k) {
        const std::string n = std::to_string(k);
        auto start = lane->childPlacement("start" + n);
        auto target = lane->childPlacement("target" + n);
        // Notes cannot travel without both ends of a lane, so a missing marker stops the build. A
        // missing light, below, only leaves that lane with an empty picture.
        if (!start || !target) throw rt::ArtError(std::string(ART.lane) + " lacks the markers of lane " + n);
        // Marker positions go from design units to whole pixels, cut towards zero: with sf = 1.5,
        // a start at x = -33 gives -49.5 and is stored as -49.
        ChannelReference::instance().addChannelData(
            static_cast<int>(start->x * sf), static_cast<int>(start->y * sf), static_cast<int>(target->x * sf),
            static_cast<int>(target->y * sf), k, start->scaleX);
        auto& art = lightArt[static_cast<size_t>(k - 1)];
        auto light = std::make_shared<PictureBitmap>();
        if (art) {
            // Hidden for the lanes' picture above, the light must be visible again before it is
            // rasterised by itself.
            art->visible = true;
            light->show(BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*art, sf, sf));
            auto place = lane->childPlacement("light" + n);
            // Added rather than assigned, so that an offset already set on the picture is kept.
            light->x += place->x * sf;
            light->y += place->y * sf;
        }
        _lights[static_cast<size_t>(k - 1)] = light;
    }
    _game->addChild(_lightLayer);
    _noteLayer = std::make_shared<rt::Container>();
    _game->addChild(_noteLayer);
    // The controller draws into _noteLayer and reports each judged note to scoreCallback(), so the
    // layer has to exist first.
    _controller = std::make_unique<RhythmController>([this](int d, int x, int y) { scoreCallback(d, x, y); }, _noteLayer);
    _game->addChild(std::make_shared<PictureBitmap>(
        BitmapSequenceConverter::artPicture(ART.laneTop, sf, sf)));

    auto taps = rt::ArtLibrary::load(ART.tapGroup);
    auto zones = std::make_shared<rt::Container>();
    for (int k = 1; k <= LANE_COUNT; ++k) {
        auto place = taps->childPlacement(std::string(NAME.tap) + std::to_string(k));
        if (!place) throw rt::ArtError(std::string(ART.tapGroup) + " lacks the zone of lane " + std::to_string(k));
        // An invisible area; its container is what the touches reach.
        auto area = std::make_shared<rt::Shape>();
        area->beginFill(0xFFFFFF, 0);
        // The zone uses the art's bounds scaled by sf like the lanes' picture, which keeps the
        // touch areas lined up with what the player sees.
        area->drawRect(place->bounds.x * sf, place->bounds.y * sf, place->bounds.width * sf, place->bounds.height * sf);
        area->endFill();
        auto zone = std::make_shared<rt::Container>();
        zone->name = std::string(NAME.tap) + std::to_string(k);
        zone->addChild(area);
        zones->addChild(zone);
        _zones[static_cast<size_t>(k - 1)] = zone;
    }
    _game->addChild(zones);
    // The grade words lie over the zones but let every touch through to them.
    auto words = std::make_shared<rt::Container>();
    words->pointerChildren = false;
    words->pointerEnabled = false;
    _game->addChild(words);
    _popUps = std::make_unique<ScoreDisplayHandler>(words);
}

void GameScreen::buildInterface() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    // The title is stretched with the background across the screen, by bgScaleFactor, but keeps
    // the interface's scale in height.
    auto title = std::make_shared<PictureBitmap>(
        BitmapSequenceConverter::artPicture(ART.title, g.bgScaleFactor, sf));
    title->x += g.fullScreenWidth / 2.0;
    _main->addChild(title);

    _pauseButton = std::make_shared<PopUpButton>(PAUSE.art, TEXT.pause, sf, [this](Button&) { onMenu(); });
    _pauseButton->name = NAME.pause;
    const rt::Point pause = ScreenLayout::position(PAUSE);
    _pauseButton->x = pause.x;
    _pauseButton->y = pause.y;
    _main->addChild(_pauseButton);

    // Creates the panels that the next two lines look up by name. The casts are unchecked and the
    // results are used at once, so PANELS must hold containers under both names.
    ScreenLayout::place(*_main, PANELS);
    auto progress = std::static_pointer_cast<rt::Container>(_main->childByName(NAME.progressPanel));
    auto score = std::static_pointer_cast<rt::Container>(_main->childByName(NAME.scorePanel));
    // Positions are design units relative to the given panel; the lambda scales them, so callers
    // pass unscaled values.
    auto label = [&](rt::Container& on, const char* id, double x, double y) {
        auto text = std::make_shared<TextDisplay>(id, TEXT_SIZE.label, 0xF7F3E9, sf, 0.7, false, 190);
        text->x = x * sf;
        text->y = y * sf;
        on.addChild(text);
    };
    label(*progress, TEXT.progress, 112, 24);
    _progress = std::make_shared<ProgressBar>();
    _progress->x = 112 * sf;
    _progress->y = 50 * sf;
    progress->addChild(_progress);

    score->childAt(0)->alpha = SCORE_PANEL_ALPHA;
    for (const ScoreRow& row : SCORE_ROWS) label(*score, row.label, 60, row.y);
    // _numbers follows the order of SCORE_ROWS, which is what lets setNumbers() address the fields
    // by COMBO_ROW and SCORE_ROW.
    for (size_t i = 0; i < _numbers.size(); ++i) {
        auto field = TextDisplay::getTLFTextField(TEXT_SIZE.number * sf, 0xFFD93D, rt::AutoSize::Left);
        field->name = SCORE_ROWS[i].number;
        field->setText("0");
        field->x = 118 * sf;
        // Lifts the field by 0.7 of its text size to bring it level with the row's label: 22 * 0.7
        // = 15.4, so a row at y = 40 has its number at 24.6 design units.
        field->y = (SCORE_ROWS[i].y - TEXT_SIZE.number * 0.7) * sf;
        score->addChild(field);
        _numbers[i] = field;
    }

    if (_tallimo) {
        auto songName = std::make_shared<TextDisplay>(_request.name, 28, 0xFFFFFF, sf, 0.7, true, 420);
        songName->x = g.fullScreenWidth / 2.0;
        songName->y = NAME_TOP * sf;
        _main->addChild(songName);
    } else {
        // An own song's title is shown as written, never looked up.
        auto field = TextDisplay::getTLFTextField(28 * sf, 0xFFFFFF, rt::AutoSize::Center);
        field->setText(_request.name);
        // The width is known only after setText(), so the centring has to follow it.
        field->x = g.fullScreenWidth / 2.0 - field->width() / 2;
        field->y = NAME_TOP * sf - field->height() / 2;
        _main->addChild(field);
    }
}

// Keeps a plain pointer to the parent for the menu, the results and the messages opened later, so
// the parent must outlive this screen's use. A franchise song starts at once; an own song waits in
// Picking until the picker calls startGame() or onExit().
void GameScreen::show(rt::Container& parent) {
    _parent = &parent;
    parent.addChild(_main);
    keepToastsClear();
    if (_tallimo) {
        startGame(0);
    } else {
        _state = State::Picking;
        _picker->show(parent, _request.song["array"]);
    }
    SoundUtil::stopBGM();
    switch (_request.mode) {
        case PerformanceRequest::Mode::Gig:
            rt::Analytics::event("gameScreen", "local", BackgroundReference::getAreaName().value_or(""));
            break;
        case PerformanceRequest::Mode::Network: rt::Analytics::event("gameScreen", "network"); break;
        default: rt::Analytics::event("gameScreen", "practice"); break;
    }
}

// Toasts wait until the gig is left: the band, the lanes and the counts fill
// the stage, and beside the lanes below the band there is no room for a
// plate (under 200 px wide at 960x640), so a toast anywhere would cover
// what the player watches; the panels are pop-ups, which hold them anyway.
void GameScreen::keepToastsClear() {
    // The condition captures this screen, so remove() has to withdraw it before the screen is
    // destroyed.
    Notification::setHold([this] { return _state != State::Removed; });
}

// Makes the feed that hands chart entries to the controller, then begins the first run. A second
// call, or one after removal, is ignored. The instrument type matters only for an own song, where
// it selects which notes of the array are played.
void GameScreen::startGame(int instrumentType) {
    if (_state == State::Removed || _gameStarted) return;
    auto push = [this](const NoteChartEntry& e) { _controller->pushRhythm(e); };
    if (_tallimo) {
        _feed = std::make_unique<RhythmHandler>(chartOf(_request.song["beatList"]), push);
    } else {
        _picker.reset();  // it has removed itself
        _feed = std::make_unique<RhythmHandler>(
            SongData::getRhythmDataByInstrument(_request.song["array"], instrumentType), push);
    }
    // Must be set before restart(), which returns at once while it is false.
    _gameStarted = true;
    restart();
}

// Begins a run from the top, both the first time and after a retry. Score, notes and feed are
// cleared before resumeGame() connects the frame handler, so no frame sees leftovers of the
// previous run.
void GameScreen::restart() {
    if (!_gameStarted || _state == State::Removed) return;
    _tracker.resetScores();
    setNumbers();
    _controller->reset();
    _feed->init(FEED_LEAD_MS);
    const int64_t c0 = clockReading();
    // With all three marks equal, resumeGame() computes a song position of 0 and starts the player
    // there, and the band's first step is not measured from the previous run.
    _startMark = _previousMark = _stopMark = c0;
    resumeGame();
    // Set after resumeGame(), which shifts the mark itself. Putting the start in the future makes
    // song time negative during the count-in: if COUNT_IN_MS were 3000, the first frame would read
    // about -3000 and the song would begin at 0.
    _startMark = c0 + COUNT_IN_MS;
    _songTime = -COUNT_IN_MS;
    SoundUtil::playSFX(SOUND_WAKE, 0, 0);
    _progress->update(0);

    // The count-in and the band's start are timed from the restart, on the screen's root.
    for (size_t i = 0; i < _countIns.size(); ++i)
        rt::Tween::delayedCall(_main.get(), 1.0 + 0.5 * static_cast<double>(i), [this, i] { showCountIn(static_cast<int>(i)); });
    // The band holds its first frame through the count-in and starts playing when song time
    // reaches 0.
    for (auto it = _members->rbegin(); it != _members->rend(); ++it) (*it)->gotoAndStop(0);
    rt::Tween::delayedCall(_main.get(), COUNT_IN_MS / 1000.0, [this] {
        for (auto it = _members->rbegin(); it != _members->rend(); ++it) (*it)->play();
    });
}

void GameScreen::showCountIn(int index) {
    auto& text = _countIns[static_cast<size_t>(index)];
    putBigText(*_main, text, 0.5, 1);
    rt::Tween::to(text, 0.5, {{rt::Prop::ScaleX, 2}, {rt::Prop::ScaleY, 2}, {rt::Prop::Alpha, 0}},
                  {.ease = rt::Ease::CubicIn, .onComplete = [text] { text->removeFromParent(); }});
}

// Freezes the run for the menu or the results. The clock itself cannot be stopped, so the moment
// is noted in _stopMark and resumeGame() makes up for the gap.
void GameScreen::stopGame() {
    rt::Stage& stage = GlobalUtil::gameStage();
    stage.inputMode = rt::InputMode::Gesture;
    _frame.disconnect();
    _stopMark = clockReading();
    // A lane still held keeps its release listeners; without them its light would stay on after
    // the finger lifts behind the menu.
    for (int k = 1; k <= LANE_COUNT; ++k)
        if (!_pressed[static_cast<size_t>(k - 1)]) _zoneListeners[static_cast<size_t>(k - 1)].clear();
    _player->stop();
    _pauseButton->deactivate();
    KeyboardUtil::instance().disable();
    // Tells release() not to listen for presses again while the run is halted.
    _stopped = true;
    _state = State::Stopped;
}

// Takes up the run where stopGame() left it and arms input again. Called by the menu's Resume and
// by restart().
void GameScreen::resumeGame() {
    const int64_t c = clockReading();
    // Moves the start forward by the length of the stop, so song time does not jump. Started at
    // 5000, stopped at 9000 and resumed at 12000, the start becomes 8000 and the song goes on at
    // 4000.
    _startMark += c - _stopMark;
    _player->init(static_cast<int>(c - _startMark));
    rt::Stage& stage = GlobalUtil::gameStage();
    stage.inputMode = rt::InputMode::TouchPoint;
    _frame = GlobalUtil::everyFrame([this] { onFrame(); });
    // A lane held all through the stop still has its release listeners, and release() will arm it
    // for the next press.
    for (int k = 1; k <= LANE_COUNT; ++k)
        if (!_pressed[static_cast<size_t>(k - 1)]) listenForPress(k);
    _pauseButton->activate();
    KeyboardUtil::instance().enable(
        stage, [this](uint32_t code, uint32_t) { onKeyUp(code); }, [this](uint32_t code, uint32_t) { onKeyDown(code); });
    _stopped = false;
    _state = State::Running;
}

// Everything here follows from one clock reading, so sound, notes and progress agree within a
// frame. The feed runs before the controller, so a note pushed in this frame is also moved in it.
void GameScreen::onFrame() {
    const int64_t c = clockReading();
    const int64_t t = c - _startMark;
    _songTime = t;
    _player->update(t);
    _feed->update(static_cast<int>(t));
    _controller->update(static_cast<int>(t));
    _popUps->update();
    // The band advances by the time since the last frame rather than by song time, which is
    // negative during the count-in.
    const int d = static_cast<int>(c - _previousMark);
    for (auto it = _members->rbegin(); it != _members->rend(); ++it) (*it)->update(d);
    _previousMark = c;
    // The cast keeps the division from being a whole-number one: 30000 of 120000 ms gives 0.25.
    // During the count-in the value is negative.
    _progress->update(static_cast<double>(t) / _player->totalLength);
}

// Touch-over counts as a press too, so a finger sliding in from a neighbouring lane plays this
// one; likewise, sliding out releases it.
void GameScreen::listenForPress(int lane) {
    listen(lane, rt::EventType::TouchBegin, rt::EventType::TouchOver, &GameScreen::press);
}

void GameScreen::listenForRelease(int lane) {
    listen(lane, rt::EventType::TouchEnd, rt::EventType::TouchOut, &GameScreen::release);
}

// Replaces whatever the lane was listening for. A lane therefore waits either for a press or for a
// release, never both, and one touch that raises both event types acts once.
void GameScreen::listen(int lane, rt::EventType first, rt::EventType second, void (GameScreen::*action)(int)) {
    auto& zone = _zones[static_cast<size_t>(lane - 1)];
    auto& listeners = _zoneListeners[static_cast<size_t>(lane - 1)];
    listeners.clear();
    for (auto type : {first, second})
        listeners.push_back(zone->addEventListener(type, [this, lane, action](rt::Event&) { (this->*action)(lane); }));
}

// Shared by touch and keyboard. Plays the lane, lights it, and marks it held so that stopGame()
// and resumeGame() leave its listeners alone.
void GameScreen::press(int lane) {
    _controller->triggerChannel(lane);
    _lightLayer->addChild(_lights[static_cast<size_t>(lane - 1)]);
    _pressed[static_cast<size_t>(lane - 1)] = true;
    listenForRelease(lane);
}

void GameScreen::release(int lane) {
    _lights[static_cast<size_t>(lane - 1)]->removeFromParent();
    _pressed[static_cast<size_t>(lane - 1)] = false;
    // After a stop the lane goes quiet; resumeGame() arms it again, since it is no longer marked
    // as held.
    if (_stopped)
        _zoneListeners[static_cast<size_t>(lane - 1)].clear();
    else
        listenForPress(lane);
}

void GameScreen::onKeyDown(uint32_t keyCode) {
    for (int k = 1; k <= LANE_COUNT; ++k)
        if (LANE_KEYS[static_cast<size_t>(k - 1)] == keyCode) press(k);
}

void GameScreen::onKeyUp(uint32_t keyCode) {
    for (int k = 1; k <= LANE_COUNT; ++k)
        if (LANE_KEYS[static_cast<size_t>(k - 1)] == keyCode) release(k);
}

// Turns a BAD or MISS into GOOD while saves last; other grades pass through. The equipped rescue
// item is consumed at the first bad note, not at the start. With a modifier of 3, that note sets
// the saves to 3 and uses one, so two more can be rescued. Without an item saveUsed stays false,
// and the next bad note looks again.
int GameScreen::rescue(int grade) {
    if (grade != ScoreReference::BAD && grade != ScoreReference::MISS) return grade;
    ItemHandler& items = ItemHandler::instance();
    if (!items.saveUsed) {
        const int id = PlayerData::instance().getEquippedItem(ItemReference::RESCUE);
        if (id >= 0) {
            const ItemData* item = ItemReference::instance().getItemDataByID(id);
            items.consumeItem(id);
            items.saveUsed = true;
            items.savesAvailable = item ? static_cast<int>(item->modifier) : 0;
        }
    }
    if (items.savesAvailable > 0) {
        --items.savesAvailable;
        return ScoreReference::GOOD;
    }
    return grade;
}

void GameScreen::scoreCallback(int timeDifference, int x, int y) {
    // A note that reports itself once the run is over (the results are open) changes nothing.
    if (_state != State::Running) return;
    // y = 0 is the screen's bottom edge, so a note judged below it shows its grade at the edge
    // instead of out of sight.
    if (y > 0) y = 0;
    // The rescue comes before display and counting, so a saved note is GOOD for the pop-up, the
    // score and the combo alike.
    const int grade = rescue(ScoreReference::getScore(timeDifference));
    _popUps->showScore(grade, x, y);
    _tracker.addScoreCount(grade);
    setNumbers();
    const int combo = _tracker.getCurrentComboCount();
    // Only an exact match calls out: with an entry for 20, a combo of 21 shows nothing unless it
    // has an entry of its own.
    for (size_t i = 0; i < CALL_OUT_COUNT; ++i)
        if (CALL_OUTS[i].combo == combo) showCallOut(static_cast<int>(i));
}

void GameScreen::setNumbers() {
    _numbers[COMBO_ROW]->setText(std::to_string(_tracker.getCurrentComboCount()));
    _numbers[SCORE_ROW]->setText(std::to_string(_tracker.currentScore()));
}

// Pops the text up in 0.5 s, holds it for 1 s, then lets it grow and fade for 1 s before taking it
// off the screen, 2.5 s in all.
void GameScreen::showCallOut(int index) {
    auto& text = _callOuts[static_cast<size_t>(index)];
    _lastCallOut = CALL_OUTS[static_cast<size_t>(index)].combo;
    putBigText(*_main, text, 0.25, 0);
    rt::Tween::to(text, 0.5, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}, {rt::Prop::Alpha, 1}},
                  {.ease = rt::Ease::BackOut, .onComplete = [text] {
                       rt::Tween::to(text, 1, {{rt::Prop::ScaleX, 2}, {rt::Prop::ScaleY, 2}, {rt::Prop::Alpha, 0}},
                                     {.delay = 1, .ease = rt::Ease::CubicIn,
                                      .onComplete = [text] { text->removeFromParent(); }});
                   }});
}

void GameScreen::onSongEnd() {
    // The end counts once: stopGame() leaves Running, so a repeated report cannot open the results
    // again.
    if (_state != State::Running) return;
    stopGame();
    // A gig's panel settles its end, assignments included (GigEnd).
    _results->show(*_parent, _tracker);
}

// Outside a gig restarting is free. In a gig the first restart needs an equipped retry item, and
// later ones need retries left over from it.
bool GameScreen::restartAllowed() const {
    if (!isGig()) return true;
    const ItemHandler& items = ItemHandler::instance();
    if (!items.retryUsed) return PlayerData::instance().getEquippedItem(ItemReference::RETRY) >= 0;
    return items.retriesAvailable > 0;
}

void GameScreen::onMenu() {
    if (_state != State::Running) return;
    stopGame();
    _menu->show(*_parent, [this](int tag) { onMenuCallback(tag); }, restartAllowed());
}

void GameScreen::pause() {
    // Only a run in progress (its count-in included) pauses; the picker, the menu and the panels wait as they are.
    if (_gameStarted && _state == State::Running) onMenu();
}

void GameScreen::resume() {}

// Handles the menu's answer with the run still stopped. Resume and Restart set it going again;
// Exit from a gig asks first, and declining brings the menu back.
void GameScreen::onMenuCallback(int tag) {
    if (_state == State::Removed || _state == State::Leaving) return;
    switch (tag) {
        case GameMenuPopUp::RESUME: resumeGame(); break;
        case GameMenuPopUp::RESTART:
            if (isGig()) {
                ItemHandler& items = ItemHandler::instance();
                // The first retry consumes the item and sets the count; each retry then takes one.
                // With a modifier of 2 the first leaves 1 and the second 0, after which
                // restartAllowed() is false. The menu offers Restart only when that check passed,
                // so an item is equipped here.
                if (!items.retryUsed) {
                    const int id = PlayerData::instance().getEquippedItem(ItemReference::RETRY);
                    const ItemData* item = ItemReference::instance().getItemDataByID(id);
                    items.retryUsed = true;
                    items.consumeItem(id);
                    items.retriesAvailable = item ? static_cast<int>(item->modifier) : 0;
                }
                --items.retriesAvailable;
                // A new attempt gets its rescue afresh: the next bad note may consume another
                // equipped item.
                items.resetSaves();
                Notification::addNotification(lprintf(TEXT.retries, {{"retries", items.retriesAvailable}}));
            }
            restart();
            break;
        case GameMenuPopUp::EXIT:
            if (isGig())
                PopUpHandler::instance().showConfirmation(
                    *_parent, lprintf(TEXT.famedrop, {{"fame", BackgroundReference::getBaseFame()}}),
                    [this] { quitMidPerform(); }, [this] { notQuit(); });
            else
                onExit();
            break;
        default: break;
    }
}

void GameScreen::quitMidPerform() {
    if (!GigEnd::leave()) {
        PopUpHandler::instance().showNotification(*_parent, SharedText::UNSAVED, [this] { notQuit(); });
        return;
    }
    // Marks the day as already settled, so onExit() does not count it a second time.
    _dayPassed = true;
    onExit();
}

// The menu drops its callback once it has answered, so it has to be shown again with a new one.
void GameScreen::notQuit() {
    _menu->show(*_parent, [this](int tag) { onMenuCallback(tag); }, restartAllowed());
}

// Picks the next screen by mode, with the data it expects: the mixer gets back the very data this
// screen was opened with. The state changes only after every check has passed, so a refused exit
// can be tried again.
void GameScreen::onExit() {
    if (_state == State::Leaving || _state == State::Removed) return;
    const GameScreenLinks& links = GameScreenLinks::instance();
    const GameScreenLinks::ScreenMaker* destination = nullptr;
    ScreenData data;
    switch (_request.mode) {
        case PerformanceRequest::Mode::Gig:
            destination = &links.map;
            data = true;
            break;
        case PerformanceRequest::Mode::Network: destination = &links.networkSelection; break;
        case PerformanceRequest::Mode::Practice:
            destination = &links.songList;
            data = _request.isVenue;
            break;
        case PerformanceRequest::Mode::MixerPreview:
            destination = &links.mixer;
            data = _data;
            break;
    }
    // Checked before the day is counted, so an exit that leads nowhere costs nothing.
    if (!*destination) return;  // that part of the game is not there to go back to
    // A gig left at the picker still costs its day; one not stored keeps the player here.
    if (isGig() && !_dayPassed) {
        if (!PlayerData::instance().incrementDay()) {
            PopUpHandler::instance().showNotification(*_parent, SharedText::UNSAVED);
            return;
        }
        _dayPassed = true;
    }
    _state = State::Leaving;
    TransitionScreen::instance().loadNextScreen((*destination)(), std::move(data));
}

// Takes the screen apart once. In New, init() has not run and there is nothing to release, so only
// the state changes; a repeated call ends there too.
void GameScreen::remove() {
    if (_state == State::Removed || _state == State::New) {
        _state = State::Removed;
        return;
    }
    // The hold, the input mode, the lane data and the keyboard are shared with other screens, so
    // they are given back here rather than left to the destructor.
    Notification::setHold(nullptr);
    GlobalUtil::gameStage().inputMode = rt::InputMode::Gesture;
    _frame.disconnect();
    if (_player) _player->cleanUp();
    if (_feed) _feed->cleanUp();
    if (_controller) _controller->remove();
    if (_popUps) _popUps->remove();
    ChannelReference::cleanUp();
    KeyboardUtil::instance().disable();
    for (auto& listeners : _zoneListeners) listeners.clear();
    for (auto& member : *_members) member->remove();
    _members->clear();
    if (_progress) _progress->remove();
    if (_pauseButton) _pauseButton->remove();
    if (_results) _results->remove();
    if (_picker) _picker->remove();
    if (_menu) _menu->remove();
    // Tweens still pending on the texts and on _main have callbacks that touch this screen, such
    // as the delayed count-in, so they must be ended as well.
    for (auto& text : _countIns) rt::Tween::teardown(*text);
    for (auto& text : _callOuts) rt::Tween::teardown(*text);
    rt::Tween::teardown(*_main);
    SoundUtil::cleanUp();
    _picker.reset();
    _results.reset();
    _menu.reset();
    _state = State::Removed;
}

}  // namespace zandrel

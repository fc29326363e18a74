/*
 * Builds a loop sequencer and keeps two views of a song in step: the samples in _songData and the
 * blocks in _sampleList, tied by sampleID. init lays out rows, ruler, song and menu; show then
 * attaches them and opens the first row. Blocks on the timeline use its coordinates, while a block
 * in the hand hangs on the parent in screen coordinates, so every crossing adds or subtracts
 * _offset. Playback is a per-frame update driven by the app's timer. applyState sets the controls
 * from the playing and modified states and must follow a change of either.
 */
#include "screens/mixer/MixerScreen.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/ScrollDrag.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/app/App.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/text/Utf8.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/game/GameScreen.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/mixer/MixerSampleTab.hpp"
#include "screens/songselection/SongSelectionScreen.hpp"
#include "songs/SongData.hpp"
#include "songs/SongPlayer.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

// Places in design units of the ratio each piece is drawn at.
constexpr struct {
    double rowStep = 0.135;  // of the screen height
    double rowTop = 70;
    double faceMargin = 10;
    double blockOfBar = 0.7;
    double inactive = 0.5;
    double cornerMargin = 5;
    double labelSize = 25;
    double labelGap = 10;
    double fieldFromRight = 80;
    double rulerLine = 3;
    int labelEvery = 5;
    double rulerTextSize = 15;
    double rulerTextMiddle = 20;
    uint32_t rulerColour = 0xF7F3E9;
} LAYOUT;
constexpr double INACTIVE = LAYOUT.inactive;

// The ruler's cell: a line along the top with a tall tick at each end and a
// short one at the second beat.
struct Tick {
    double at;  // of the cell's length
    double thickness;
    double height;  // height-ratio units
};
constexpr Tick TICKS[] = {{0, 3, 12}, {0.5, 2, 8}, {1, 3, 12}};

struct Art {
    const char* background;
    const char* faceUp;
    const char* faceDown;
    const char* bar;
    const char* playHead;
    const char* menu;
    const char* input;
};
constexpr Art ART{"MixerBackground", "MixerFaceUp", "MixerFaceDown", "MixerBar", "PlayHead", "MixerButtonHolder",
                  "MixerInputBack"};

// The menu bar's buttons, from the left: x from the bar's centre in width-ratio units.
constexpr struct {
    MixerScreen::Tag tag;
    const char* art;
    double x;
} MENU[] = {
    {MixerScreen::PLAY, "MixerPlayButton", -420},       {MixerScreen::PAUSE, "MixerPauseButton", -420},
    {MixerScreen::STOP, "MixerStopButton", -350},       {MixerScreen::RANDOM, "MixerRandomButton", -280},
    {MixerScreen::PRACTICE, "MixerPracticeButton", -210}, {MixerScreen::SAVE, "MixerSaveButton", -140},
    {MixerScreen::EXIT, "MixerExitButton", -70},
};


std::vector<BitmapSequenceItemPtr> frames(const char* art, double sx, double sy) {
    return BitmapSequenceConverter::artFrames(art, sx, sy);
}

// A missing picture counts as zero wide, so layout sums still work.
double widthOf(const BitmapSequenceItemPtr& item) { return item && item->bitmapData ? item->bitmapData->width() : 0; }
double heightOf(const BitmapSequenceItemPtr& item) { return item && item->bitmapData ? item->bitmapData->height() : 0; }

void setActive(Button& button, bool on) {
    if (on)
        button.activate();
    else
        button.deactivate();
}

// 65 seconds read 1:05; the extra zero pads seconds below ten.
std::string clockLabel(int seconds) {
    const int s = seconds % 60;
    return std::to_string(seconds / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace

MixerScreen::MixerScreen() = default;
MixerScreen::~MixerScreen() = default;

std::string MixerScreen::rowName(int type) { return "row" + std::to_string(type); }
std::string MixerScreen::barName(int type) { return "bar" + std::to_string(type); }

// A second spans two beats. At 40 pixels a beat, 60 seconds would take 4800 pixels, which on a
// screen 1000 wide leaves 3800 to scroll. A song that fits gives 0 rather than a negative limit,
// which the clamp in setOffset relies on.
double MixerScreen::maxScroll() const {
    return std::max(0.0, 2.0 * _widthPerBeat * TOTAL_SEC - GlobalUtil::instance().fullScreenWidth);
}

// The vertical middle of a row: on a screen 800 high at ratio 1, row 2 lies at 2 * 0.135 * 800 +
// 70 = 286.
double MixerScreen::rowLine(int type) const {
    const GlobalUtil& g = GlobalUtil::instance();
    const double hr = g.isWider ? g.scaleFactor : g.bgScaleFactor;
    return type * LAYOUT.rowStep * g.fullScreenHeight + LAYOUT.rowTop * hr;
}

// Gives a timeline coordinate, not a screen one: with the left limit at 100 and 40 pixels per 500
// ms, 1500 ms lies at 220.
double MixerScreen::timeToX(int ms) const { return _leftLimit + static_cast<double>(ms) * _widthPerBeat / BEAT_MS; }

// The inverse of timeToX, cut to whole milliseconds; it gives 0 while no beat width is known.
int MixerScreen::playHeadTime() const {
    return _widthPerBeat > 0 ? static_cast<int>((_playHead->x - _leftLimit) / _widthPerBeat * BEAT_MS) : 0;
}

// The start position plus the time elapsed since: playback begun from 2000 ms at timer 10000
// stands at 2500 ms when the timer reads 10500.
int MixerScreen::songTime() const {
    return static_cast<int>(_timeAdjust + rt::App::current().timer() - _timeStart);
}

// Null before initMenu has made the buttons. applyState uses the result unchecked, so it must not
// run earlier than that.
ButtonPtr MixerScreen::button(Tag tag) const {
    for (const auto& [t, b] : _menuButtons)
        if (t == tag) return b;
    return nullptr;
}

void MixerScreen::init(std::function<void()> ready, const ScreenData& data) {
    const MixerRequest request = ScreenRequests::mixer(data);
    MixerSample::cleanUp();  // pictures of an earlier visit may be of another size or language
    _main = std::make_shared<rt::Container>();
    _backdrop = ScreenLayout::picture(ART.background, GlobalUtil::instance().bgScaleFactor, true);
    _backdrop->name = "background";
    _backdrop->x = GlobalUtil::instance().fullScreenWidth / 2.0;
    _backdrop->y = GlobalUtil::instance().fullScreenHeight / 2.0;
    _backdrop->alpha = INACTIVE;
    _main->addChild(_backdrop);

    // Has to come before loadSong, whose blocks need the beat width, the block height, the
    // timeline layer and the playhead.
    initMixer();

    _tabLayer = std::make_shared<rt::Container>();
    _main->addChild(_tabLayer);
    _tab = std::make_unique<MixerSampleTab>([this](MixerButton& b, rt::Point finger) { onGetSample(b, finger); });
    _activeInst = -1;
    _sampleList.clear();

    if (request.newSong) {
        _songData = std::make_unique<SongData>(SharedText::ENTER_TITLE, PlayerData::instance().availableSongIndex());
    } else {
        // A song can arrive with changes not yet saved; the flag keeps the save button and the
        // question on exit right for it.
        _modified = request.modified;
        loadSong(request.song);
    }

    // Waits for the song because the title field takes its name. Being added last, the menu also
    // lies over the tray's layer.
    initMenu();
    // The view moves against the finger: a drag to the right shows earlier time.
    _scroller = std::make_unique<ScrollingUtil>([this](double delta) { setOffset(_offset - delta); });
    // No scrolling while the song plays (the view follows the playhead then)
    // or while a block is in the hand.
    _drag = std::make_unique<ScrollDrag>(*_scroller, [](const rt::Event& e) { return e.stageX; },
                                         [this] { return !playing() && !_heldSample; });
    _tutorial = std::make_shared<Tutorial>(TUTORIAL.clip, [this](ClickableObject&) {
        disableAll();
        _tutorial->showTutorial([this] { enableAll(); });
    });
    _enabled = true;
    applyState();
    ready();
}

void MixerScreen::initMixer() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double hr = g.isWider ? g.scaleFactor : g.bgScaleFactor;
    const double wr = g.isWider ? g.bgScaleFactor : g.scaleFactor;
    const auto ups = frames(ART.faceUp, hr, hr);
    const auto downs = frames(ART.faceDown, hr, hr);
    const auto barArt = frames(ART.bar, wr, hr);

    double smallest = 0;
    // The bars are added before the timeline layer so that blocks lie over them. They get their
    // places further down, once the row buttons are known.
    for (int i = 0; i < ROWS; ++i) {
        auto bar = std::make_shared<rt::Container>();
        bar->addChild(std::make_shared<PictureBitmap>(barArt.at(static_cast<size_t>(i))));
        bar->name = barName(i);
        bar->alpha = INACTIVE;
        bar->pointerEnabled = false;
        bar->pointerChildren = false;
        _main->addChild(bar);
        _barList.push_back(bar);
        const double h = heightOf(barArt[static_cast<size_t>(i)]);
        smallest = i == 0 ? h : std::min(smallest, h);
    }
    // The lowest bar sets the height, so a block fits any row. A smallest bar of 75 gives blocks
    // of 52.5 and a beat of 26 whole pixels.
    _sampleHeight = LAYOUT.blockOfBar * smallest;
    _widthPerBeat = static_cast<int>(0.5 * _sampleHeight);

    _sampleLayer = std::make_shared<rt::Container>();
    _sampleLayer->name = "timeline";
    _sampleLayer->setScrollRect(rt::Rect{0, 0, static_cast<double>(g.fullScreenWidth),
                                         static_cast<double>(g.fullScreenHeight)});
    _main->addChild(_sampleLayer);
    _blockPress = _sampleLayer->addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) { onBlockPress(e); });

    double right = 0;
    for (int i = 0; i < ROWS; ++i) {
        const auto& up = ups.at(static_cast<size_t>(i));
        auto face = std::make_shared<Button>(up, downs.at(static_cast<size_t>(i)), [this](Button& b) { onFacePress(b); },
                                             i);
        face->name = rowName(i);
        face->x = widthOf(up) / 2 + LAYOUT.faceMargin * hr;
        face->y = rowLine(i);
        face->activate();
        _instButtonList.push_back(face);
        const auto& bar = _barList[static_cast<size_t>(i)];
        // The bar's left edge falls on the middle of the row button, which covers the joint.
        bar->x = face->x + widthOf(barArt[static_cast<size_t>(i)]) / 2;
        bar->y = rowLine(i);
        right = face->x + widthOf(up) / 2;
    }
    // Time zero lies at the right edge of the row buttons; the conversions between time and x
    // start from here.
    _leftLimit = static_cast<int>(right);
    initRuler();

    _playHead = ScreenLayout::picture(ART.playHead, hr, false);
    _playHead->name = "playHead";
    _playHead->x = _leftLimit;
    _playHead->y = _playHead->getBounds(_playHead.get()).height / 2 + 5 * hr;
    _sampleLayer->addChild(_playHead);
    listenToPlayHead();
    // The row buttons lie over the timeline, which slides under them.
    for (const auto& face : _instButtonList) _main->addChild(face);
}

void MixerScreen::initRuler() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double hr = g.isWider ? g.scaleFactor : g.bgScaleFactor;
    // One cell is one second, drawn once and repeated as a shared picture along the timeline.
    const double cell = 2.0 * _widthPerBeat;
    rt::Container drawing;
    auto shape = std::make_shared<rt::Shape>();
    shape->beginFill(LAYOUT.rulerColour);
    shape->drawRect(0, 0, cell, LAYOUT.rulerLine);
    for (const Tick& t : TICKS) {
        // Ticks stay inside the cell, so the repeated pictures don't grow or overlap. In a cell of
        // 80 they start at 0, 39 and 77, where the outer two would otherwise start at -1.5 and
        // 78.5.
        const double x = std::clamp(t.at * cell - t.thickness / 2, 0.0, cell - t.thickness);
        shape->drawRect(x, 0, t.thickness, t.height * hr);
    }
    shape->endFill();
    drawing.addChild(shape);
    auto picture = BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(drawing);
    for (int i = 0; i < TOTAL_SEC; ++i) {
        auto bitmap = std::make_shared<PictureBitmap>(picture);
        bitmap->pointerEnabled = false;  // a press on the ruler scrolls, as one on the backdrop
        bitmap->x += _leftLimit + cell * i;
        _sampleLayer->addChild(bitmap);
        // Labels stand at every fifth second: 0:00, 0:05, 0:10.
        if (i % LAYOUT.labelEvery != 0) continue;
        auto label = TextDisplay::getTLFTextField(LAYOUT.rulerTextSize * hr, LAYOUT.rulerColour, rt::AutoSize::Left);
        label->setText(clockLabel(i));
        label->x = _leftLimit + cell * i;
        label->y = LAYOUT.rulerTextMiddle * hr - label->textHeight() / 2;
        _sampleLayer->addChild(label);
        _rulerLabels.push_back(label);
    }
    showWholeLabels();
}

// A label that the screen's edge would cut shows not at all.
void MixerScreen::showWholeLabels() {
    // Labels keep their timeline coordinates, so the visible range is shifted by the offset
    // instead.
    const double right = _offset + GlobalUtil::instance().fullScreenWidth;
    for (const auto& label : _rulerLabels) label->visible = label->x >= _offset && label->x + label->textWidth() <= right;
}

void MixerScreen::initMenu() {
    const GlobalUtil& g = GlobalUtil::instance();
    const double wr = g.isWider ? g.bgScaleFactor : g.scaleFactor;
    _menu = std::make_shared<rt::Container>();
    _menu->name = "menu";
    _menu->x = g.fullScreenWidth / 2.0;
    _menu->y = g.fullScreenHeight;
    auto back = ScreenLayout::picture(ART.menu, wr, false);
    _menu->addChild(back);
    const rt::Rect bar = back->getBounds(_menu.get());
    const double middle = bar.y + bar.height / 2;
    auto handler = [this](Button& b) { onButton(b.tag); };
    // Collects the right edge of the rightmost button, where the room for the title's label
    // begins.
    double buttonsRight = bar.x;
    for (const auto& entry : MENU) {
        const auto pictures = frames(entry.art, wr, wr);
        auto button = std::make_shared<Button>(pictures.at(0), pictures.size() > 1 ? pictures[1] : pictures[0], handler,
                                               entry.tag);
        button->name = entry.art;
        button->x = entry.x * wr;
        button->y = middle;
        _menu->addChild(button);
        _menuButtons.emplace_back(entry.tag, button);
        buttonsRight = std::max(buttonsRight, button->x + widthOf(pictures[0]) / 2);
    }

    const auto field = frames(ART.input, wr, wr).at(0);
    _title = std::make_shared<InputText>(field, false, TITLE_CHARS, std::string(InputText::DEFAULT_RESTRICT), "default",
                                         [this](MobileInputText&) { onUpdateText(); });
    _title->name = "title";
    // The menu's origin is its middle. With a bar of 1000, a field of 300 and ratio 1, the field
    // is centred at 270 and ends 80 short of the bar's right edge.
    _title->x = bar.width / 2 - widthOf(field) / 2 - LAYOUT.fieldFromRight * wr;
    _title->y = middle;
    _title->setText(_songData->name);
    _menu->addChild(_title);

    const double fieldLeft = _title->x - widthOf(field) / 2;
    // Divided by the ratio because the label is given design units along with wr. Buttons ending
    // at -40 and a field starting at 120 leave 140 after a gap of 10 on both sides.
    const double room = (fieldLeft - LAYOUT.labelGap * wr - buttonsRight - LAYOUT.labelGap * wr) / wr;
    auto label = std::make_shared<TextDisplay>(TEXT.songTitle, LAYOUT.labelSize, 0xFFFFFF, wr, 0.7, true, room);
    label->name = "titleLabel";
    _menu->addChild(label);
    const rt::Rect lb = label->getBounds(_menu.get());
    // Moves the label by its measured bounds, so it ends one gap before the field wherever its own
    // origin lies.
    label->x += fieldLeft - LAYOUT.labelGap * wr - (lb.x + lb.width);
    label->y += middle - (lb.y + lb.height / 2);
    _main->addChild(_menu);
}

void MixerScreen::loadSong(const ScreenData& record) {
    _songData = SongData::generateSongDataFromObject(record);
    // A record that yields no song opens an empty one instead, so _songData is never null after
    // this.
    if (!_songData) _songData = std::make_unique<SongData>(SharedText::ENTER_TITLE, PlayerData::instance().availableSongIndex());
    // Runs before the blocks copy the ids, since these are what later ties a block to its sample.
    _songData->cleanSampleIDs();
    const SoundReference& sounds = SoundReference::instance();
    for (const SampleInfo& sample : _songData->sampleList) {
        auto block = makeBlock(sample.soundID, sounds.getSoundDataByID(sample.soundID)->name);
        block->sampleID = sample.id;
        placeBlock(block, sample.startTime);
        _sampleList.push_back(block);
    }
}

// The block comes back dimmed, without a parent and with sampleID -1; the caller places it and,
// once the song holds it, sets the id.
MixerSamplePtr MixerScreen::makeBlock(int soundID, const std::string& name) const {
    auto block = std::make_shared<MixerSample>(_widthPerBeat, _sampleHeight, soundID, name);
    block->name = "block";
    block->alpha = INACTIVE;
    return block;
}

void MixerScreen::placeBlock(const MixerSamplePtr& block, int start) {
    block->x = timeToX(start);
    block->y = rowLine(block->instID) - _sampleHeight / 2;
    _sampleLayer->addChild(block);
    // The block was just added on top, so the playhead is raised over it again.
    _sampleLayer->moveToTop(_playHead.get());
}

// --- Rows and scrolling ---

void MixerScreen::onFacePress(Button& face) {
    SoundUtil::stopAllSFX();
    // Pressing the open row again only silences the sounds; the tray does not slide a second time.
    if (_activeInst == face.tag) return;
    _selectedButton = &face;
    _activeInst = face.tag;
    _tab->show(*_tabLayer, _activeInst, rowLine(_activeInst));
    showSelection();
}

// Lights the bar and blocks of the active row; with _activeInst at -1 everything is dimmed.
void MixerScreen::showSelection() {
    for (int i = 0; i < ROWS; ++i) _barList[static_cast<size_t>(i)]->alpha = i == _activeInst ? 1 : INACTIVE;
    for (const auto& block : _sampleList) block->alpha = block->instID == _activeInst ? 1 : INACTIVE;
}

void MixerScreen::setOffset(double offset) {
    _offset = std::clamp(offset, 0.0, maxScroll());
    const GlobalUtil& g = GlobalUtil::instance();
    // Scrolling moves the layer's window and leaves its children alone: a child at x appears on
    // the screen at x - _offset.
    _sampleLayer->setScrollRect(
        rt::Rect{_offset, 0, static_cast<double>(g.fullScreenWidth), static_cast<double>(g.fullScreenHeight)});
    showWholeLabels();
}

void MixerScreen::listenToPlayHead() {
    _headPress = _playHead->addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) {
        // The listener exists from init on, but _parent, which carries the move and release
        // listeners, is set only in show.
        if (!_parent || playing()) return;
        _headPress.disconnect();
        // Remembers where on the head the finger landed so that it doesn't jump. Head at 500,
        // offset 200 and finger at 310 give a grab of 10; moving the finger to 350 puts the head
        // at 350 - 10 + 200 = 540.
        const double grab = e.stageX - (_playHead->x - _offset);
        _headMove = _parent->addEventListener(rt::EventType::PointerMove, [this, grab](rt::Event& ev) {
            _playHead->x = std::max<double>(ev.stageX - grab + _offset, _leftLimit);
        });
        _headRelease = _parent->addEventListener(rt::EventType::PointerUp, [this](rt::Event&) {
            _headMove.disconnect();
            _headRelease.disconnect();
            listenToPlayHead();
        });
    });
}

// --- Blocks ---

void MixerScreen::onBlockPress(rt::Event& e) {
    if (playing() || _heldSample || _blockMove.connected()) return;
    // The press may land on the bitmap inside a block, so the search climbs to the layer's direct
    // child. Ruler labels and the playhead are such children too, but are not in _sampleList.
    const rt::DisplayObject* hit = e.target;
    while (hit && hit->parent() != _sampleLayer.get()) hit = hit->parent();
    auto it = std::find_if(_sampleList.begin(), _sampleList.end(), [&](const auto& b) { return b.get() == hit; });
    if (it == _sampleList.end()) return;
    // Blocks of other rows can't be picked up; a press on one scrolls the timeline.
    if ((*it)->instID != _activeInst) {
        _drag->follow(e);
        return;
    }
    onTouchSample(*it);
}

// Waits to learn what the press means: the first movement picks the block up, a release without
// one plays its loop.
void MixerScreen::onTouchSample(const MixerSamplePtr& block) {
    if (!_parent) return;
    block->alpha = INACTIVE;
    _blockMove = _parent->addEventListener(rt::EventType::PointerMove, [this, block](rt::Event& e) {
        onMoveWhileTouchingSample(block, {e.stageX, e.stageY});
    });
    _blockRelease = _parent->addEventListener(rt::EventType::PointerUp,
                                              [this, block](rt::Event&) { onReleaseWithoutMovingSample(block); });
}

void MixerScreen::onReleaseWithoutMovingSample(const MixerSamplePtr& block) {
    _blockMove.disconnect();
    _blockRelease.disconnect();
    SoundUtil::stopAllSFX();
    if (const SoundData* sound = SoundReference::instance().getSoundDataByID(block->soundID))
        SoundUtil::playSFX(sound->soundClass);
    // Full brightness is right again because only blocks of the active row get this far.
    block->alpha = 1;
}

void MixerScreen::onMoveWhileTouchingSample(const MixerSamplePtr& block, rt::Point finger) {
    _blockMove.disconnect();
    _blockRelease.disconnect();
    // Kept in timeline coordinates, for putting the block back when the song refuses its new
    // place.
    _origSampleX = block->x;
    _origSampleY = block->y;
    const double w = block->width(), h = block->height();
    const double screenX = block->x - _offset;
    // A held block hangs on the finger at a quarter of its width and half its height; the
    // difference keeps it from jumping there. A block 160 wide at screen x 200 has that point at
    // 240, so a finger at 250 stores 10, and the next move yields 250 - 40 - 10 = 200.
    _touchDiffX = finger.x - (screenX + w / 4);
    _touchDiffY = finger.y - (block->y + h / 2);
    // From here the block uses screen coordinates, outside the timeline's scroll rectangle.
    _parent->addChild(block);
    block->x = screenX;
    holdSample(block);
}

void MixerScreen::onGetSample(MixerButton& button, rt::Point finger) {
    if (!_parent || _heldSample) return;
    SoundUtil::stopAllSFX();
    auto block = makeBlock(button.tag, button.label);
    // A block from the tray has no earlier place to respect, so it hangs exactly at the holding
    // point.
    _touchDiffX = _touchDiffY = 0;
    _parent->addChild(block);
    block->x = finger.x - block->width() / 4;
    block->y = finger.y - block->height() / 2;
    holdSample(block);
}

// Shared by new and lifted blocks, which must already hang on _parent in screen coordinates. The
// block stops taking pointer input until onReleaseSample turns it on again.
void MixerScreen::holdSample(const MixerSamplePtr& block) {
    _heldSample = block;
    block->alpha = INACTIVE;
    block->pointerEnabled = false;
    _heldMove = _parent->addEventListener(rt::EventType::PointerMove,
                                          [this](rt::Event& e) { onMoveWithSample({e.stageX, e.stageY}); });
    _heldRelease = _parent->addEventListener(rt::EventType::PointerUp, [this](rt::Event&) { onReleaseSample(); });
}

bool MixerScreen::meetsBand(const rt::DisplayObject& block) const {
    if (_activeInst < 0) return false;
    const auto& bar = _barList[static_cast<size_t>(_activeInst)];
    const double half = bar->height() / 2;
    const double top = bar->y - half, bottom = bar->y + half;
    // A touch at the edge is enough: for a bar from 250 to 330 and blocks 56 high, any y from 194
    // to 330 meets it. Without an active row nothing does.
    return !(block.y + _sampleHeight < top || block.y > bottom);
}

void MixerScreen::onMoveWithSample(rt::Point finger) {
    MixerSample& block = *_heldSample;
    block.x = finger.x - block.width() / 4 - _touchDiffX;
    block.y = finger.y - block.height() / 2 - _touchDiffY;
    // Away from the active row the block follows the finger freely, which lets the player drag it
    // off the song.
    if (!meetsBand(block)) return;
    const double origin = _leftLimit - _offset;
    // Snaps left to the beat: 95 pixels past the origin at 40 a beat becomes 80. fmod keeps the
    // sign, so left of the origin it snaps to the right, and the next line then brings the block
    // to time zero.
    block.x -= std::fmod(block.x - origin, static_cast<double>(_widthPerBeat));
    if (block.x < origin) block.x = origin;
    block.y = rowLine(_activeInst) - _sampleHeight / 2;
}

void MixerScreen::onReleaseSample() {
    _heldMove.disconnect();
    _heldRelease.disconnect();
    // Empties the hand before anything else, so each path below leaves the screen ready for the
    // next pick-up.
    MixerSamplePtr block = std::move(_heldSample);
    _heldSample.reset();
    if (!block) return;
    block->pointerEnabled = true;
    if (!meetsBand(*block)) {
        // Dropping off the row deletes a block the song holds; one fresh from the tray has id -1
        // and simply vanishes.
        if (block->sampleID >= 0) {
            _songData->removeSample(block->sampleID);
            std::erase(_sampleList, block);
            _modified = true;
            applyState();
        }
        block->remove();
        return;
    }
    // Back to timeline coordinates: a block 80 pixels past the left limit at 40 a beat starts at
    // 1000 ms.
    const double x = std::max<double>(block->x + _offset, _leftLimit);
    // A block on the beat grid gives whole beats; the tolerance keeps the
    // scroll offset's fraction from adding a millisecond.
    const int start = static_cast<int>(std::ceil((x - _leftLimit) * (static_cast<double>(BEAT_MS) / _widthPerBeat) - 1e-6));
    if (block->sampleID >= 0) {
        // When the song refuses the new start, the block returns to the place saved at pick-up and
        // the song does not count as modified.
        if (_songData->moveSample(block->sampleID, start)) {
            placeBlock(block, start);
            _modified = true;
        } else {
            _sampleLayer->addChild(block);
            block->x = _origSampleX;
            block->y = _origSampleY;
            _sampleLayer->moveToTop(_playHead.get());
        }
        block->alpha = 1;
        applyState();
        return;
    }
    const int id = _songData->insertSample(start, block->soundID);
    // A negative id means that the song did not take the loop, so its block goes as well.
    if (id < 0) {
        block->remove();
        return;
    }
    block->sampleID = id;
    placeBlock(block, start);
    block->alpha = 1;
    _sampleList.push_back(block);
    _modified = true;
    applyState();
}

// --- Transport ---

void MixerScreen::onPlay() {
    const auto record = _songData->getSongData();
    // The player's end callback only raises this flag. update acts on it after the player's own
    // update has returned, because onPlayEnd destroys the player.
    _endDue = false;
    _songPlayer = std::make_unique<SongPlayer>(record["array"], record["length"].get<int>(), [this] { _endDue = true; });
    _timeAdjust = playHeadTime();
    _songPlayer->init(_timeAdjust);
    _selectedButton = nullptr;
    _activeInst = -1;
    showSelection();
    _tab->hide();
    applyState();
    // Read after the preparations above, so the time they take doesn't make the song start late.
    _timeStart = rt::App::current().timer();
    _frame = GlobalUtil::everyFrame([this] { update(); });
}

void MixerScreen::update() {
    if (!_songPlayer) return;
    const int t = songTime();
    _playHead->x = _leftLimit + static_cast<double>(t) / BEAT_MS * _widthPerBeat;
    // Aims to hold the playhead at mid-screen: at 700 on a width of 1000 the offset is 200. Near
    // both ends setOffset clamps it, and the head leaves the middle.
    setOffset(_playHead->x - GlobalUtil::instance().fullScreenWidth / 2.0);
    // The blocks that sound now are lit.
    for (const auto& block : _sampleList) {
        const auto it = std::find_if(_songData->sampleList.begin(), _songData->sampleList.end(),
                                     [&](const SampleInfo& s) { return s.id == block->sampleID; });
        // Both ends count: a sample from 1000 to 3000 ms is lit at 3000 too.
        block->alpha = it != _songData->sampleList.end() && it->startTime <= t && t <= it->endTime ? 1 : INACTIVE;
    }
    _songPlayer->update(t);
    if (_endDue) onPlayEnd(true);
}

// Serves pause, stop and the song's own end. Without rewind the playhead stays, and onPlay starts
// from its position next time. No row is active afterwards, so the player has to choose one again.
void MixerScreen::onPlayEnd(bool rewind) {
    _frame.disconnect();
    if (rewind) {
        _playHead->x = _leftLimit;
        setOffset(0);
    }
    if (_songPlayer) {
        _songPlayer->stop();
        _songPlayer->cleanUp();
        _songPlayer.reset();
    }
    _endDue = false;
    _activeInst = -1;
    _selectedButton = nullptr;
    showSelection();
    applyState();
}

// --- Song actions ---

void MixerScreen::onButton(int tag) {
    if (!_parent || !_enabled) return;
    switch (tag) {
        case PLAY: onPlay(); break;
        case PAUSE: onPlayEnd(false); break;
        case STOP: onPlayEnd(true); break;
        case RANDOM: onRandom(); break;
        case PRACTICE: onPractice(); break;
        case SAVE: onSave(); break;
        case EXIT: onExit(); break;
        default: break;
    }
}

void MixerScreen::onRandom() {
    disableAll();
    // Either answer has to call enableAll, or the screen would stay deaf after the pop-up.
    PopUpHandler::instance().showConfirmation(
        *_parent, TEXT.warning,
        [this] {
            randomize();
            enableAll();
        },
        [this] { enableAll(); });
}

void MixerScreen::randomize() {
    for (const auto& block : _sampleList) block->remove();
    _sampleList.clear();
    _songData->cleanUp();
    const SoundReference& sounds = SoundReference::instance();
    std::vector<int> owned = PlayerData::instance().obtainedSounds();
    // Picks are made by index, so sorting keeps their outcome independent of the profile's order.
    std::sort(owned.begin(), owned.end());
    // Ids without data or with a type outside the rows are left out. A type appears here only with
    // at least one loop, so loops.size() - 1 below can't wrap.
    std::map<int, std::vector<const SoundData*>> byType;
    for (int id : owned)
        if (const SoundData* s = sounds.getSoundDataByID(id); s && s->instrumentID >= 0 && s->instrumentID < ROWS)
            byType[s->instrumentID].push_back(s);
    std::uniform_int_distribution<int> gap(0, 2);
    for (const auto& [type, loops] : byType) {
        std::uniform_int_distribution<size_t> pick(0, loops.size() - 1);
        int cursor = 0;
        while (cursor < FILL_UNTIL_MS) {
            const SoundData& loop = *loops[pick(_random)];
            // Leaves zero to two beats of rest before the loop. As this follows the loop's test,
            // the last start can lie up to two beats past FILL_UNTIL_MS.
            cursor += gap(_random) * BEAT_MS;
            const int id = _songData->insertSample(cursor, loop.id);
            if (id >= 0) {
                auto block = makeBlock(loop.id, loop.name);
                block->sampleID = id;
                block->alpha = type == _activeInst ? 1 : INACTIVE;
                placeBlock(block, cursor);
                _sampleList.push_back(block);
            }
            // Advances even when the song refused the loop, so the row still fills towards its
            // end.
            cursor += loop.length;
        }
    }
    _modified = true;
    applyState();
}

void MixerScreen::onUpdateText() {
    _songData->name = _title->text();
    _modified = true;
    applyState();
}

void MixerScreen::showNotice(const char* id) {
    disableAll();
    PopUpHandler::instance().showNotification(*_parent, id, [this] { enableAll(); });
}

void MixerScreen::onSave() {
    // Refuses a name that is empty, still the prompt, too long or on the word list. A song the
    // profile already has is overwritten only after a question, and not at all when unchanged; a
    // new one is saved directly.
    const std::string& name = _songData->name;
    // A stored name can be longer than the field lets the player type: a new one is asked for.
    if (name.empty() || name == Localization::getTranslation(SharedText::ENTER_TITLE) ||
        rt::utf8::length(name) > static_cast<size_t>(TITLE_CHARS)) {
        showNotice(TEXT.enterBefore);
        return;
    }
    if (_badWords.checkForBadWords(name)) {
        showNotice(TEXT.badWords);
        return;
    }
    if (PlayerData::instance().getSongDataById(_songData->id)) {
        if (!_modified) return;
        disableAll();
        PopUpHandler::instance().showConfirmation(*_parent, TEXT.applyChanges, [this] { onSaveYes(); },
                                                  [this] { enableAll(); });
        return;
    }
    disableAll();
    onSaveYes();
}

// Expects input to be off already. Both outcomes end in a notice, and closing it turns input on
// again.
void MixerScreen::onSaveYes() {
    // A record the profile refuses stays in the mixer, unsaved, and the player is told.
    if (!PlayerData::instance().saveSongData(_songData->getSongData())) {
        showNotice(PlayerData::instance().saveFailed() ? SharedText::UNSAVED : SharedText::ERROR_OCCURRED);
        return;
    }
    _modified = false;
    applyState();
    showNotice(TEXT.saveSuccess);
}

void MixerScreen::onPractice() {
    PerformanceRequest request;
    request.mode = PerformanceRequest::Mode::MixerPreview;
    request.song = ScreenData(_songData->getSongData());
    request.name = _songData->name;
    // Sends the flag along with the unsaved song, so the knowledge of open changes isn't lost with
    // this screen.
    request.modified = _modified;
    disableAll();
    TransitionScreen::instance().loadNextScreen(std::make_shared<GameScreen>(), ScreenRequests::encode(request));
}

void MixerScreen::onExit() {
    // Captures nothing of the screen, so it can serve both as a direct call and as the pop-up's
    // answer.
    auto leave = [] { TransitionScreen::instance().loadNextScreen(std::make_shared<SongSelectionScreen>()); };
    disableAll();
    if (!_modified) {
        leave();
        return;
    }
    PopUpHandler::instance().showConfirmation(*_parent, TEXT.unsavedExit, leave, [this] { enableAll(); });
}

void MixerScreen::applyState() {
    if (!_main) return;
    const bool play = playing();
    // Play and pause share one place in the menu; exactly one of them is visible.
    button(PLAY)->visible = !play;
    button(PAUSE)->visible = play;
    setActive(*button(PLAY), !play);
    setActive(*button(PAUSE), play);
    setActive(*button(STOP), play);
    for (Tag t : {RANDOM, PRACTICE, EXIT}) setActive(*button(t), !play);
    // Saving needs a stopped song, a change since the last save and at least one sample.
    setActive(*button(SAVE), !play && _modified && !_songData->sampleList.empty());
    if (play)
        _title->deactivate();
    else
        _title->activate();
    for (const auto& face : _instButtonList) setActive(*face, !play);
    // Blocks and playhead ignore the finger during playback.
    _sampleLayer->pointerChildren = !play;
}

void MixerScreen::disableAll() {
    _enabled = false;
    ScreenLayout::setInput(_main.get(), _tutorial.get(), false);
}

void MixerScreen::enableAll() {
    // Pop-ups and the tutorial hold callbacks to this, and one may arrive after remove has
    // released the tree.
    if (!_main) return;
    _enabled = true;
    ScreenLayout::setInput(_main.get(), _tutorial.get(), true);
}

// --- Screen life ---

void MixerScreen::show(rt::Container& parent) {
    _parent = &parent;
    parent.addChild(_main);
    // A press on the backdrop scrolls the timeline; the finger is followed over the whole screen.
    _drag->listen(*_backdrop, parent);
    _tutorial->attach(parent, Anchor::BottomRight, LAYOUT.cornerMargin, TUTORIAL, [this] { disableAll(); },
                      [this] { enableAll(); });
    // init left _activeInst at -1, so this counts as a change of row and brings the tray in.
    onFacePress(*_instButtonList.front());
    SoundUtil::stopBGM();
    rt::Analytics::event(USAGE_EVENT);
}

void MixerScreen::pause() {
    // A playing song is stopped and rewound, not held: resume restarts nothing.
    if (playing())
        onPlayEnd(true);
    else
        SoundUtil::stopAllSFX();
}

void MixerScreen::resume() {}

void MixerScreen::remove() {
    // The parent container outlives the screen: its listeners end here.
    if (_drag) _drag->stop();
    for (rt::Connection* c : {&_headPress, &_headMove, &_headRelease,
                              &_blockPress, &_blockMove, &_blockRelease, &_heldMove, &_heldRelease, &_frame})
        c->disconnect();
    if (_songData) _songData->cleanUp();
    // The blocks go before the cache behind their pictures is cleared.
    ScreenLayout::release(_tab, _instButtonList, _heldSample, _sampleList);
    MixerSample::cleanUp();
    for (const auto& [tag, b] : _menuButtons) b->remove();
    _menuButtons.clear();
    _selectedButton = nullptr;
    ScreenLayout::release(_title);
    if (_songPlayer) _songPlayer->cleanUp();
    if (_scroller) _scroller->cleanUp();
    ScreenLayout::release(_tutorial);
    // Ends the tree's tweens while its objects still exist; the release of the members follows.
    if (_main) rt::Tween::teardown(*_main);
    SoundUtil::cleanUp();
    ScreenLayout::release(_barList, _rulerLabels, _songPlayer, _drag, _scroller, _songData, _playHead, _sampleLayer, _tabLayer, _menu,
                          _backdrop, _main);
    // The handlers that test _parent return at once from now on.
    _parent = nullptr;
    _enabled = false;
}

}  // namespace zandrel

/*
 * Fills a sliding tray with one button for each obtained loop of an instrument type and scrolls
 * their column. show slides a tray that is already attached out of view and lets actualShow swap
 * the content there before it slides back in. Buttons are pooled by slot: later types reuse them,
 * and surplus ones are hidden. Presses on the background drive the scroller, whose steps reach
 * onScroll, while a loop picked from a button goes straight to the _onGetSample callback.
 */
#include "screens/mixer/MixerSampleTab.hpp"

#include <algorithm>
#include <cmath>

#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/ScrollingUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

constexpr struct {
    const char* holder = "MixerTabHolder";
    const char* arrow = "MixerTabArrow";
    const char* button = "MixerSampleButton";
    const char* icons = "GameInstSelect";
} ART;
// Design units of the height ratio.
constexpr struct {
    double shownMargin = 10;
    double slotFirst = 60;
    double slotStep = 120;
    double lastBelowTop = 50;
} PLACE;
constexpr double SLIDE_IN_SECONDS = 0.3, SLIDE_OUT_SECONDS = 0.15;

std::vector<BitmapSequenceItemPtr> frames(const char* art, double s) {
    return BitmapSequenceConverter::artFrames(art, s, s);
}

const BitmapSequenceItemPtr& frameOf(const std::vector<BitmapSequenceItemPtr>& list, int type) {
    // A type beyond the art's frames gets the nearest frame; an empty list still throws from at().
    return list.at(static_cast<size_t>(std::clamp(type, 0, static_cast<int>(list.size()) - 1)));
}

}  // namespace

MixerSampleTab::MixerSampleTab(MixerButton::SampleReturn onGetSample) : _onGetSample(std::move(onGetSample)) {
    const GlobalUtil& g = GlobalUtil::instance();
    _scale = g.isWider ? g.scaleFactor : g.bgScaleFactor;
    const double s = _scale;
    _holders = frames(ART.holder, s);
    _arrows = frames(ART.arrow, s);
    const auto button = frames(ART.button, s);
    _up = button.at(0);
    _down = button.size() > 1 ? button[1] : button[0];
    // The icons fit the button's up picture.
    auto icons = rt::ArtLibrary::load(ART.icons);
    for (int f = 1; f <= icons->totalFrames(); ++f) {
        icons->gotoAndStop(f);
        const rt::Rect b = icons->getBounds(icons.get());
        // The smaller ratio keeps the whole icon inside the button; a frame without a size falls
        // back to the plain scale, which avoids a division by zero.
        const double k = b.width > 0 && b.height > 0
                             ? std::min(_up->bitmapData->width() / b.width, _up->bitmapData->height() / b.height)
                             : s;
        _gameInst.push_back(BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*icons, k, k));
    }

    _main = std::make_shared<rt::Container>();
    _main->name = NAME;
    _bgHolder = std::make_shared<rt::Container>();
    _bg = std::make_shared<PictureBitmap>(_holders.front());
    _bgHolder->addChild(_bg);
    _main->addChild(_bgHolder);
    // The column and its scroll limits count from the background's top-left corner, found from the
    // picture's origin.
    _bgLeft = -_holders.front()->xOrigin;
    _bgTop = -_holders.front()->yOrigin;
    // The arrow stands out left of the tray: out of view, neither shows.
    _width = _holders.front()->bitmapData->width() + _arrows.front()->bitmapData->width();
    _arrow = std::make_shared<PictureBitmap>(_arrows.front());
    _arrow->pointerEnabled = false;
    _main->addChild(_arrow);
    _buttonHolder = std::make_shared<rt::Container>();
    _buttonHolder->x = _bgLeft;
    _buttonHolder->y = _bgTop;
    _main->addChild(_buttonHolder);
    _main->x = hiddenX();
    _main->y = g.fullScreenHeight / 2.0;
    _scrollUtil = std::make_unique<ScrollingUtil>([this](double delta) { onScroll(delta); });
    listenForPress();
}

MixerSampleTab::~MixerSampleTab() = default;

double MixerSampleTab::shownX() const {
    return GlobalUtil::instance().fullScreenWidth - PLACE.shownMargin * _scale;
}

// One full width past the edge, with the arrow counted in _width.
double MixerSampleTab::hiddenX() const { return GlobalUtil::instance().fullScreenWidth + _width; }

double MixerSampleTab::columnY() const { return _buttonHolder ? _buttonHolder->y : 0; }

// Follows one finger at a time: the press listener is dropped while a drag runs, and the shared
// end handler restores it. Leaving the background ends the drag just as lifting the finger does.
void MixerSampleTab::listenForPress() {
    _press = _bgHolder->addEventListener(rt::EventType::PointerDown, [this](rt::Event& e) {
        _press.disconnect();
        _scrollUtil->press(_main->globalToLocal({e.stageX, e.stageY}).y);
        _travel.press(e);
        _move = _bgHolder->addEventListener(rt::EventType::PointerMove, [this](rt::Event& ev) {
            _travel.move(ev);
            _scrollUtil->move(_main->globalToLocal({ev.stageX, ev.stageY}).y);
        });
        auto end = [this](rt::Event&) {
            _move.disconnect();
            _release.disconnect();
            _out.disconnect();
            _scrollUtil->release();
            listenForPress();
        };
        _release = _bgHolder->addEventListener(rt::EventType::PointerUp, end);
        _out = _bgHolder->addEventListener(rt::EventType::PointerOut, end);
    });
}

void MixerSampleTab::onScroll(double delta) {
    // The column stops when its last button stands 50 units below the tray's top. With scale 1,
    // top -300 and the last slot at 660, y runs from -910 to -300. If the last slot is less than
    // 50 down, the inner min pins the column to the top.
    const double lowest = _bgTop + PLACE.lastBelowTop * _scale - _lasPos;
    _buttonHolder->y = std::max(std::min(_buttonHolder->y + delta, _bgTop), std::min(lowest, _bgTop));
}

void MixerSampleTab::slideTo(double x, double seconds, std::function<void()> then) {
    rt::Tween::to(_main, seconds, {{rt::Prop::X, x}}, {.ease = rt::Ease::Linear, .onComplete = std::move(then)});
}

void MixerSampleTab::show(rt::Container& parent, int type, double rowY) {
    if (!_main) return;
    // hide leaves the tray attached, so this branch serves the first call and later calls ignore
    // their parent argument.
    if (!_main->parent()) {
        parent.addChild(_main);
        actualShow(type, rowY);
        return;
    }
    slideTo(hiddenX(), SLIDE_OUT_SECONDS, [this, type, rowY] { actualShow(type, rowY); });
}

void MixerSampleTab::hide() {
    if (_main) slideTo(hiddenX(), SLIDE_OUT_SECONDS);
}

void MixerSampleTab::actualShow(int type, double rowY) {
    const GlobalUtil& g = GlobalUtil::instance();
    const PlayerData& profile = PlayerData::instance();
    _type = type;
    _bg->show(frameOf(_holders, type));
    _arrow->show(frameOf(_arrows, type));
    _arrow->x -= _holders.front()->bitmapData->width();
    // _main sits at half the screen's height, so a row at 250 on a screen of 800 becomes -150
    // inside it.
    _arrow->y += rowY - g.fullScreenHeight / 2.0;
    _scrollUtil->stopPan(true);
    _buttonHolder->y = _bgTop;
    const auto& icon = frameOf(_gameInst, type);
    int k = 0;
    for (const SoundData* sound : SoundReference::instance().getSoundListByInstrumentID(type)) {
        if (!profile.isSoundObtained(sound->id)) continue;
        // k counts owned loops alone, so missing ones leave no gap. At scale 1 the third button
        // stands at 60 + 2 * 120 = 300.
        const double y = std::trunc(PLACE.slotFirst * _scale) + k * PLACE.slotStep * _scale;
        // A reused button keeps its place, because the position of slot k depends on nothing but k
        // and the fixed scale.
        if (static_cast<size_t>(k) < _buttonList.size()) {
            const auto& button = _buttonList[static_cast<size_t>(k)];
            button->changeContent(sound->name, sound->id, icon);
            button->visible = true;
            button->activate();
        } else {
            auto button = std::make_shared<MixerButton>(_up, _down, icon, _scale, sound->id, sound->name,
                                                        [this](MixerButton& b, rt::Point finger) {
                                                            if (_onGetSample) _onGetSample(b, finger);
                                                        });
            button->name = "loop" + std::to_string(k);
            button->x = std::trunc(PLACE.slotFirst * _scale);
            button->y = y;
            button->activate();
            _buttonHolder->addChild(button);
            _buttonList.push_back(button);
        }
        // The last value assigned is the lowest visible button, which sets the scroll limit in
        // onScroll.
        _lasPos = y;
        ++k;
    }
    _shown = k;
    // Buttons left over from a type with more loops stay in the pool, unseen and inactive.
    for (size_t i = static_cast<size_t>(k); i < _buttonList.size(); ++i) {
        _buttonList[i]->visible = false;
        _buttonList[i]->deactivate();
    }
    if (k == 0) _lasPos = 0;
    _main->x = hiddenX();
    _main->y = g.fullScreenHeight / 2.0;
    slideTo(shownX(), SLIDE_IN_SECONDS);
}

void MixerSampleTab::remove() {
    _press.disconnect();
    _move.disconnect();
    _release.disconnect();
    _out.disconnect();
    for (const auto& b : _buttonList) b->remove();
    _buttonList.clear();
    if (_scrollUtil) _scrollUtil->cleanUp();
    _scrollUtil.reset();
    // The tweens of the tree are ended while _main still exists; once it is reset, show and hide
    // do nothing.
    if (_main) rt::Tween::teardown(*_main);
    _main.reset();
    _bgHolder.reset();
    _bg.reset();
    _arrow.reset();
    _buttonHolder.reset();
    _holders.clear();
    _arrows.clear();
    _gameInst.clear();
    _up.reset();
    _down.reset();
    _onGetSample = nullptr;
}

}  // namespace zandrel

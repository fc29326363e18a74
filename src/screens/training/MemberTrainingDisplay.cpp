#include "screens/training/MemberTrainingDisplay.hpp"

#include <algorithm>
#include <cmath>

#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/geom/Point.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/Notification.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/training/TrainingScreen.hpp"
#include "sounds/SoundData.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

// How the captions come in: the level line grows at a point of the mask
// (shares of its size: below the member, above the hint), then rises this
// far (design units) and leaves; the hint fades in; the banner slides from a
// point off the screen (shares of its size) to one on the mask (shares of
// the mask's size). The banner keeps to the top left: toasts take the top
// right, and the achievement of a first training arrives with the banner.
struct Motion {
    double levelToGrow, levelToLeave, levelToRise, hintFade, bannerSlide;
    rt::Point levelToAt, bannerFrom, bannerAt;
};
constexpr Motion MOTION{.levelToGrow = 0.5, .levelToLeave = 4, .levelToRise = 150, .hintFade = 0.5,
                        .bannerSlide = 0.5, .levelToAt = {0.5, 0.8}, .bannerFrom = {-0.1, 0.35},
                        .bannerAt = {0.2, 0.115}};

// The level line's widest width and light backing (design units), so that
// the black text reads on the stage floor and the crowd as well as in the
// spotlight, and a long translation stays inside the picture.
struct Backing {
    double width;
    uint32_t rgb;
    double alpha, pad, corner;
};
constexpr Backing LEVEL_TO_BACK{.width = 860, .rgb = 0xF7F3E9, .alpha = 0.85, .pad = 8, .corner = 16};

}  // namespace

std::vector<const SoundData*> MemberTrainingDisplay::loopsFor(int instrumentType, int level) {
    const auto all = SoundReference::instance().getSoundListByInstrumentID(instrumentType);
    std::vector<const SoundData*> atLevel, first;
    for (const SoundData* s : all) {
        if (s->levelRequired == level) atLevel.push_back(s);
        if (s->levelRequired == 1) first.push_back(s);
    }
    return atLevel.empty() ? first : atLevel;
}

MemberTrainingDisplay::MemberTrainingDisplay() = default;
MemberTrainingDisplay::~MemberTrainingDisplay() = default;

void MemberTrainingDisplay::init(std::function<void()> ready, const ScreenData& data) {
    _request = ScreenRequests::cutscene(data);
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    _clip = rt::ArtLibrary::load(_request.sceneClass);
    _clip->name = NAME_CLIP;

    const std::string line =
        lprintf(LEVEL_TO.text, {{"member", Localization::getTranslation(_request.member)},
                              {"level", Localization::getTranslation(PlayerData::getLevelName(_request.level))}});
    _levelTo = std::make_shared<TextDisplay>(line, LEVEL_TO.size, 0x000000, sf, 0.7, true, LEVEL_TO_BACK.width);
    _levelTo->name = LEVEL_TO.name;
    _levelTo->addPlate(NAME_LEVEL_TO_BACK, LEVEL_TO_BACK.rgb, LEVEL_TO_BACK.alpha, LEVEL_TO_BACK.pad * sf,
                       LEVEL_TO_BACK.corner * sf);
    _hint = std::make_shared<TextDisplay>(HINT.text, HINT.size, 0xFFFFFF, sf, 0.7, false);
    _hint->name = HINT.name;
    _banner = std::make_shared<TextDisplay>(BANNER.text, BANNER.size, 0x000000, sf, 0.7, true);
    _banner->name = BANNER.name;
    _banner->rotation = BANNER_TURN;

    // The free frame before the last, whose own script stops the clip.
    if (_clip->totalFrames() >= 2) _clip->addFrameScript(_clip->totalFrames() - 1, [this] { onFrameEnd(); });

    _clip->scaleX = _clip->scaleY = sf;
    const int mw = static_cast<int>(std::floor(GlobalUtil::STAGE_WIDTH * sf));
    const int mh = static_cast<int>(std::floor(GlobalUtil::STAGE_HEIGHT * sf));
    _mask = std::make_shared<rt::Bitmap>(std::make_shared<rt::BitmapData>(mw, mh, 0xFF000000));
    _mask->name = NAME_MASK;
    _clip->setMask(_mask);
    if (g.isWider)
        _clip->x = _mask->x = (g.fullScreenWidth - GlobalUtil::STAGE_WIDTH * sf) / 2;
    else
        _clip->y = _mask->y = (g.fullScreenHeight - GlobalUtil::STAGE_HEIGHT * sf) / 2;
    // The story's art is rasterised while the screen is built (its parent sits
    // at the stage's origin), not in the frames where it first shows.
    _clip->prepare(_clip->localMatrix());
    if (mw < g.fullScreenWidth || mh < g.fullScreenHeight) {
        _backdrop = ScreenLayout::picture(TrainingScreen::ART_BACKGROUND, g.bgScaleFactor, true);
        _backdrop->name = NAME_BACKDROP;
        _backdrop->x = g.fullScreenWidth / 2.0;
        _backdrop->y = g.fullScreenHeight / 2.0;
        _backdrop->alpha = BACKDROP_ALPHA;
        _backdrop->pointerEnabled = _backdrop->pointerChildren = false;
    }

    _loops = loopsFor(_request.instrument, _request.level);
    _state = State::Built;
    ready();
}

void MemberTrainingDisplay::show(rt::Container& parent) {
    _parent = &parent;
    rt::Stage& stage = GlobalUtil::gameStage();
    _previousFrameRate = static_cast<int>(stage.frameRate);
    stage.frameRate = FRAME_RATE;
    _previousQuality = stage.quality;
    stage.quality = QUALITY;

    if (_backdrop) parent.addChild(_backdrop);
    parent.addChild(_clip);
    parent.addChild(_mask);
    _clip->gotoAndPlay(1);
    _tap = _clip->addEventListener(rt::EventType::Click, [this](rt::Event&) { end(); });
    SoundUtil::stopBGM();
    // The cutscene is short and every part of it matters (the caption, the
    // member, the level line): toasts wait for the training centre.
    Notification::setHold([] { return true; });
    _state = State::Playing;
    _loopIndex = 0;
    playLoop();
}

void MemberTrainingDisplay::playLoop() {
    _channel = SoundUtil::NO_CHANNEL;
    if (_loops.empty()) return;
    _channel = SoundUtil::playSFX(_loops[_loopIndex]->soundClass, 0, 1, [this] { onLoopComplete(); });
}

void MemberTrainingDisplay::onLoopComplete() {
    if (_state != State::Playing) return;
    _loopIndex = (_loopIndex + 1) % _loops.size();
    playLoop();
}

void MemberTrainingDisplay::stopLoop() {
    if (_channel != SoundUtil::NO_CHANNEL) SoundUtil::stopSFXbyChannel(_channel, false);
    _channel = SoundUtil::NO_CHANNEL;
}

void MemberTrainingDisplay::onFrameEnd() {
    if (_state != State::Playing || !_parent) return;
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor, w = g.fullScreenWidth, h = g.fullScreenHeight;

    const rt::Rect mask = _mask->getBounds(_parent);
    _levelTo->scaleX = _levelTo->scaleY = 0;
    _levelTo->x = mask.x + MOTION.levelToAt.x * mask.width;
    _levelTo->y = mask.y + MOTION.levelToAt.y * mask.height;
    _levelTo->alpha = 1;
    _parent->addChild(_levelTo);
    std::weak_ptr<TextDisplay> weakLine = _levelTo;
    const double risen = _levelTo->y - MOTION.levelToRise * sf;
    rt::Tween::to(_levelTo, MOTION.levelToGrow, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}},
                  {.ease = rt::Ease::BackOut, .onComplete = [weakLine, risen] {
                       auto text = weakLine.lock();
                       if (!text) return;
                       rt::Tween::to(text, MOTION.levelToLeave, {{rt::Prop::Y, risen}, {rt::Prop::Alpha, 0}},
                                     {.ease = rt::Ease::CubicIn, .onComplete = [weakLine] {
                                          if (auto t = weakLine.lock()) t->removeFromParent();
                                      }});
                   }});

    _hint->alpha = 0;
    _parent->addChild(_hint);
    const rt::Rect hb = _hint->getBounds(_parent);
    _hint->x += mask.x + mask.width - EDGE * sf - (hb.x + hb.width);
    _hint->y += mask.y + mask.height - EDGE * sf - (hb.y + hb.height);
    rt::Tween::to(_hint, MOTION.hintFade, {{rt::Prop::Alpha, 1}});

    // The turned banner rests a margin inside the picture's top-left corner,
    // however long its text runs in the language.
    _parent->addChild(_banner);
    rt::Point at{mask.x + MOTION.bannerAt.x * mask.width, mask.y + MOTION.bannerAt.y * mask.height};
    _banner->x = at.x;
    _banner->y = at.y;
    const rt::Rect resting = _banner->getBounds(_parent);
    at.x += std::max(0.0, mask.x + EDGE * sf - resting.x);
    at.y += std::max(0.0, mask.y + EDGE * sf - resting.y);
    _banner->x = MOTION.bannerFrom.x * w;
    _banner->y = MOTION.bannerFrom.y * h;
    rt::Tween::to(_banner, MOTION.bannerSlide, {{rt::Prop::X, at.x}, {rt::Prop::Y, at.y}});
}

void MemberTrainingDisplay::end() {
    if (_state != State::Playing) return;
    // A tap while the switcher still runs (the circle opening) would queue a second switch.
    if (TransitionScreen::instance().state() != TransitionScreen::State::Idle) return;
    _state = State::Ended;
    _clip->stopAll();
    for (const auto& text : {_levelTo, _hint, _banner}) rt::Tween::killAllOf(text.get());
    stopLoop();
    rt::Stage& stage = GlobalUtil::gameStage();
    stage.frameRate = _previousFrameRate;
    stage.quality = _previousQuality;
    _tap = {};
    TransitionScreen::instance().loadNextScreen(std::make_shared<TrainingScreen>());
}

void MemberTrainingDisplay::pause() {}

void MemberTrainingDisplay::resume() {}

void MemberTrainingDisplay::remove() {
    if (_state == State::Playing || _state == State::Ended) Notification::setHold(nullptr);
    const bool wasPlaying = _state == State::Playing;
    _state = State::Removed;
    _tap = {};
    stopLoop();
    _loops.clear();
    if (wasPlaying) {
        // Left without a tap (the game closing): the stage is put back all the same.
        rt::Stage& stage = GlobalUtil::gameStage();
        stage.frameRate = _previousFrameRate;
        stage.quality = _previousQuality;
    }
    for (const auto& text : {_levelTo, _hint, _banner})
        if (text) rt::Tween::teardown(*text);
    if (_clip) {
        _clip->stopAll();
        _clip->setMask(nullptr);
        rt::Tween::teardown(*_clip);
    }
    if (_mask) _mask->removeFromParent();
    if (_backdrop) _backdrop->removeFromParent();
    _parent = nullptr;
}

}  // namespace zandrel

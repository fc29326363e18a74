#include "screens/Notification.hpp"

#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

std::shared_ptr<rt::TextField> Notification::_noticeText;
std::shared_ptr<rt::Container> Notification::_noticeBack;
std::optional<Notification::Place> Notification::_place;
std::function<bool()> Notification::_hold;
std::deque<std::string> Notification::_queue;
Notification::Listener Notification::_listener;
bool Notification::_processing = false;

namespace {

constexpr double FONT_SIZE = 20;
constexpr double MARGIN = 10;
constexpr double TEXT_ALPHA = 1;
// The plate in the house style: paper in the ink outline (3 units) with a
// violet band down its left side and a soft shadow under it; ink text.
constexpr uint32_t INK = 0x2B2140;
constexpr uint32_t PAPER = 0xF7F3E9;
constexpr uint32_t VIOLET = 0x9B5DE5;
// The outline and the band fill the margin left of the text.
constexpr double OUTLINE = 3;
constexpr double BAND = MARGIN - OUTLINE;
// The paper runs from the band to the right outline, so the field (as wide as
// the plate less two margins) stands half the band right of the margin: its
// centred lines are centred on the paper, not on the plate.
constexpr double TEXT_LEFT = MARGIN + BAND / 2;
// How often a held toast looks again whether it may show.
constexpr double WATCH_SECONDS = 0.1;
// The top bar of the hubs (the map's cash and fame line, the song lists'
// filters) is this high in units of the stage's width over its design width.
// A toast comes in below it, so that neither shows through the other.
constexpr double TOP_BAR = 68;

// Where the plate waits out of view, beyond the edge it comes in from.
double hiddenX = 0;

// The owner of the delayed leaving; the slides belong to the field and the backing.
const void* leavingOwner() {
    static const char owner = 0;
    return &owner;
}
const void* watchOwner() {
    static const char owner = 0;
    return &owner;
}

}  // namespace

size_t Notification::characterCount(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;  // every byte that starts a UTF-8 sequence
    return n;
}

double Notification::stayMs(const std::string& text) {
    return static_cast<double>(characterCount(text)) * SECONDS_PER_CHARACTER * 1000.0;
}

void Notification::listenForLanguageChange() {
    static rt::Connection languageHook = LanguageSelector::addLanguageChangeHook([] { Notification::remove(); });
}

void Notification::addNotification(const DisplayableText& text) {
    if (_listener) {
        _listener(text);
        return;
    }
    listenForLanguageChange();
    std::string s = Localization::getTranslation(text);
    if (_processing) {
        _queue.push_back(std::move(s));
        return;
    }
    if (isHeld()) {
        _queue.push_back(std::move(s));
        _processing = true;
        watch();
        return;
    }
    display(s);
}

bool Notification::isHeld() {
    const auto dimmer = Overlay::dimmer();
    const bool popUpOpen = dimmer->stage() == &GlobalUtil::gameStage() && dimmer->pointerEnabled;
    return popUpOpen || (_hold && _hold());
}

// While toasts are busy: a held toast is taken down and waits at the head of
// the queue; once nothing holds them, the next one shows.
void Notification::watch() {
    rt::Tween::killDelayedCallsOf(watchOwner());
    rt::Tween::delayedCall(watchOwner(), WATCH_SECONDS, [] {
        if (!_processing) return;
        const bool onShow = _noticeText && _noticeText->parent();
        if (isHeld()) {
            if (onShow) takeDown();
        } else if (!onShow) {
            next();
            return;
        }
        watch();
    });
}

void Notification::setPlace(std::optional<Place> place) {
    _place = place;
    if (!_processing || !_noticeText || !_noticeText->parent()) return;
    takeDown();
    next();
}

void Notification::takeDown() {
    rt::Tween::killDelayedCallsOf(leavingOwner());
    rt::Tween::teardown(*_noticeText);
    if (_noticeBack) rt::Tween::teardown(*_noticeBack);
    _queue.push_front(_noticeText->text());
    _noticeText->removeFromParent();
    if (_noticeBack) _noticeBack->removeFromParent();
}

void Notification::display(const std::string& text) {
    _processing = true;
    const GlobalUtil& g = GlobalUtil::instance();
    const double W = g.fullScreenWidth;
    const double m = MARGIN * g.scaleFactor;
    const double left = _place ? _place->left : W / 2;
    const double top = _place ? _place->top - m : TOP_BAR * W / GlobalUtil::STAGE_WIDTH;
    const double right = _place && _place->right > 0 ? _place->right : W - m;
    const double w = right - left;
    // It comes in from the nearer side, so that it crosses nothing on its way.
    hiddenX = left + w / 2 < W / 2 ? -w - m : W;

    if (!_noticeText) {
        _noticeText = TextDisplay::getTLFTextField(FONT_SIZE * g.scaleFactor, INK, rt::AutoSize::Center, true, 0, 0,
                                                   rt::TextAlign::Center);
        _noticeText->alpha = TEXT_ALPHA;
    }
    _noticeText->setFieldWidth(w - 2 * m);
    _noticeText->y = top + 2 * m;
    _noticeText->setText(text);
    const double inset = TEXT_LEFT * g.scaleFactor;
    _noticeText->x = hiddenX + inset;

    if (!_noticeBack) {
        _noticeBack = std::make_shared<rt::Container>();
        // A toast is only read: taps reach the buttons under it (the map's menu button in the corner).
        _noticeBack->pointerEnabled = false;
        _noticeBack->pointerChildren = false;
    }
    drawPlate(*_noticeBack, w, _noticeText->height() + 2 * m, g.scaleFactor);
    _noticeBack->x = hiddenX;
    _noticeBack->y = top + m;

    rt::Stage& stage = GlobalUtil::gameStage();
    stage.addChild(_noticeBack);
    stage.addChild(_noticeText);

    rt::Tween::to(_noticeBack, SLIDE_SECONDS, {{rt::Prop::X, left}}, {.ease = rt::Ease::CubicOut});
    rt::Tween::to(_noticeText, SLIDE_SECONDS, {{rt::Prop::X, left + inset}},
                  {.ease = rt::Ease::CubicOut, .onComplete = [] { scheduleLeaving(); }});
    watch();
}

void Notification::drawPlate(rt::Container& plate, double w, double h, double sf) {
    while (plate.numChildren() > 0) plate.removeChildAt(0);
    const double r = MARGIN * sf;
    const double line = OUTLINE * sf;
    auto shape = [&](uint32_t colour, double alpha, double x, double y, double sw, double sh, double radius) {
        auto s = std::make_shared<rt::Shape>();
        s->beginFill(colour, alpha);
        s->drawRoundRect(x, y, sw, sh, radius);
        s->endFill();
        s->pointerEnabled = false;
        plate.addChild(s);
    };
    const double ph = h - line;  // the plate; its shadow reaches the backing's bottom
    shape(INK, 0.3, 0, line, w, ph, r);
    shape(INK, 1, 0, 0, w, ph, r);                                        // the outline
    shape(VIOLET, 1, line, line, w - 2 * line, ph - 2 * line, r - line);  // the band...
    const double band = BAND * sf;
    shape(PAPER, 1, line + band, line, w - 2 * line - band, ph - 2 * line, r - line);  // ...left of the paper
    shape(0xFFFFFF, 0.6, line + band + r, line * 2, w - 2 * line - band - 2 * r, line * 1.5, line);  // shine
}

void Notification::scheduleLeaving() {
    if (!_noticeText) return;
    double seconds = stayMs(_noticeText->text()) / 1000.0;
    rt::Tween::delayedCall(leavingOwner(), seconds, [] {
        if (!_noticeText || !_noticeBack) return;
        const double inset = TEXT_LEFT * GlobalUtil::instance().scaleFactor;
        rt::Tween::to(_noticeBack, SLIDE_SECONDS, {{rt::Prop::X, hiddenX}}, {.ease = rt::Ease::CubicIn});
        rt::Tween::to(_noticeText, SLIDE_SECONDS, {{rt::Prop::X, hiddenX + inset}},
                      {.ease = rt::Ease::CubicIn, .onComplete = [] { next(); }});
    });
}

void Notification::next() {
    if (!_queue.empty() && isHeld()) {
        if (_noticeText) _noticeText->removeFromParent();
        if (_noticeBack) _noticeBack->removeFromParent();
        watch();
        return;
    }
    if (!_queue.empty()) {
        std::string s = std::move(_queue.front());
        _queue.pop_front();
        display(s);
        return;
    }
    if (_noticeText) _noticeText->removeFromParent();
    if (_noticeBack) _noticeBack->removeFromParent();
    rt::Tween::killDelayedCallsOf(watchOwner());
    _processing = false;
}

void Notification::remove() {
    // The leaving waits on a delayed call as well as on the slides: all of
    // it stops, or a toast taken down would still lead to the next one and
    // two toasts would show at once.
    rt::Tween::killDelayedCallsOf(leavingOwner());
    rt::Tween::killDelayedCallsOf(watchOwner());
    if (_noticeText) rt::Tween::teardown(*_noticeText);
    if (_noticeBack) rt::Tween::teardown(*_noticeBack);
    _noticeText.reset();
    _noticeBack.reset();
    _processing = false;
}

}  // namespace zandrel

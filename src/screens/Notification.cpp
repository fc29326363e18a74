#include "screens/Notification.hpp"

#include "quorvengine/LanguageSelector.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

std::shared_ptr<rt::TextField> Notification::_noticeText;
std::shared_ptr<rt::Shape> Notification::_noticeBack;
std::deque<std::string> Notification::_queue;
Notification::Listener Notification::_listener;
bool Notification::_processing = false;

namespace {

constexpr double FONT_SIZE = 20;
constexpr double MARGIN = 10;
constexpr double TEXT_ALPHA = 1;
// Dark enough that the map under a toast does not show through its text.
constexpr double BACK_ALPHA = 0.75;
// The top bar of the hubs (the map's cash and fame line, the song lists'
// filters) is this high in units of the stage's width over its design width.
// A toast comes in below it, so that neither shows through the other.
constexpr double TOP_BAR = 68;

// The owner of the delayed leaving; the slides belong to the field and the backing.
const void* leavingOwner() {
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
    display(s);
}

void Notification::display(const std::string& text) {
    _processing = true;
    const GlobalUtil& g = GlobalUtil::instance();
    const double W = g.fullScreenWidth;
    const double m = MARGIN * g.scaleFactor;
    const double w = W / 2 - m;
    const double top = TOP_BAR * W / GlobalUtil::STAGE_WIDTH;

    if (!_noticeText) {
        _noticeText = TextDisplay::getTLFTextField(FONT_SIZE * g.scaleFactor, 0xFFFFFF, rt::AutoSize::Center, true,
                                                   w - 2 * m, 0, rt::TextAlign::Center);
        _noticeText->alpha = TEXT_ALPHA;
    }
    _noticeText->y = top + 2 * m;
    _noticeText->setText(text);
    _noticeText->x = W + m;

    if (!_noticeBack) {
        _noticeBack = std::make_shared<rt::Shape>();
        // A toast is only read: taps reach the buttons under it (the map's menu button in the corner).
        _noticeBack->pointerEnabled = false;
    }
    _noticeBack->clear();
    _noticeBack->beginFill(0x000000, BACK_ALPHA);
    // The corner ellipse is m across: a radius of m / 2.
    _noticeBack->drawRoundRect(0, 0, w, _noticeText->height() + 2 * m, m / 2);
    _noticeBack->endFill();
    _noticeBack->x = W;
    _noticeBack->y = top + m;

    rt::Stage& stage = GlobalUtil::gameStage();
    stage.addChild(_noticeBack);
    stage.addChild(_noticeText);

    rt::Tween::to(_noticeBack, SLIDE_SECONDS, {{rt::Prop::X, W / 2}}, {.ease = rt::Ease::CubicOut});
    rt::Tween::to(_noticeText, SLIDE_SECONDS, {{rt::Prop::X, W / 2 + m}},
                  {.ease = rt::Ease::CubicOut, .onComplete = [] { scheduleLeaving(); }});
}

void Notification::scheduleLeaving() {
    if (!_noticeText) return;
    double seconds = stayMs(_noticeText->text()) / 1000.0;
    rt::Tween::delayedCall(leavingOwner(), seconds, [] {
        if (!_noticeText || !_noticeBack) return;
        const GlobalUtil& g = GlobalUtil::instance();
        const double W = g.fullScreenWidth;
        const double m = MARGIN * g.scaleFactor;
        rt::Tween::to(_noticeBack, SLIDE_SECONDS, {{rt::Prop::X, W}}, {.ease = rt::Ease::CubicIn});
        rt::Tween::to(_noticeText, SLIDE_SECONDS, {{rt::Prop::X, W + m}},
                      {.ease = rt::Ease::CubicIn, .onComplete = [] { next(); }});
    });
}

void Notification::next() {
    if (!_queue.empty()) {
        std::string s = std::move(_queue.front());
        _queue.pop_front();
        display(s);
        return;
    }
    if (_noticeText) _noticeText->removeFromParent();
    if (_noticeBack) _noticeBack->removeFromParent();
    _processing = false;
}

void Notification::remove() {
    // The leaving waits on a delayed call as well as on the slides: all of
    // it stops, or a toast taken down would still lead to the next one and
    // two toasts would show at once.
    rt::Tween::killDelayedCallsOf(leavingOwner());
    if (_noticeText) rt::Tween::teardown(*_noticeText);
    if (_noticeBack) rt::Tween::teardown(*_noticeBack);
    _noticeText.reset();
    _noticeBack.reset();
    _processing = false;
}

}  // namespace zandrel

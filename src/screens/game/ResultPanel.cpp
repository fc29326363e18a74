/*
 * Opens, fills and closes a result panel built elsewhere in _main, with _open telling whether it
 * holds a level of the shared dimmer. growOver and shrinkAway are a pair, one taking that level
 * and the other giving it back. A percentage becomes a rank through rankOf, and setRank turns the
 * rank into a badge picture and a fitted remark. addBadge has to come before setRank, which draws
 * on the pictures and the holder made there. releasePanel ends it all and needs a panel in _main.
 */
#include "screens/game/ResultPanel.hpp"

#include <algorithm>

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"

namespace zandrel {

// Each bound belongs to the better rank: 83 gives 1 and 82 gives 2. Everything under 50, negative
// values too, gives 4.
int ResultPanel::rankOf(int percentage) {
    if (percentage >= 92) return 0;
    if (percentage >= 83) return 1;
    if (percentage >= 70) return 2;
    if (percentage >= 50) return 3;
    return 4;
}

const char* ResultPanel::remarkOf(int rank) { return REMARKS[std::clamp(rank, 0, RANK_COUNT - 1)]; }

void ResultPanel::hide() {
    if (!_main || !_open) return;
    // Cleared before the shrink ends, so a second hide() returns early and releasePanel() does not
    // give up the dimmer level twice.
    _open = false;
    shrinkAway(_main);
}

void ResultPanel::growOver(rt::Container& parent, const std::shared_ptr<rt::Container>& panel) {
    // A shrink still running from the last close would fight the growth and, at its end, detach
    // the panel just reopened.
    rt::Tween::killAllOf(panel.get());
    Overlay::show(parent, panel);
    parent.addChild(panel);
    panel->scaleX = panel->scaleY = 0;
    rt::Tween::to(panel, GROW_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}}, {.ease = rt::Ease::BackOut});
}

void ResultPanel::shrinkAway(const std::shared_ptr<rt::Container>& panel) {
    Overlay::hide(panel.get());
    // Held weakly, so the callback does not itself keep the panel alive and does nothing if the
    // panel has gone by then.
    std::weak_ptr<rt::Container> held = panel;
    rt::Tween::to(panel, GROW_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::BackIn, .onComplete = [held] {
                       if (auto p = held.lock()) p->removeFromParent();
                   }});
}

void ResultPanel::revealRank(const std::shared_ptr<rt::Container>& badge, const std::shared_ptr<rt::TextField>& remark) {
    badge->scaleX = badge->scaleY = 0;
    badge->alpha = 0;
    rt::Tween::to(badge, BADGE_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}, {rt::Prop::Alpha, 1}},
                  {.delay = BADGE_DELAY, .ease = rt::Ease::BackOut});
    remark->alpha = 0;
    rt::Tween::to(remark, BADGE_SECONDS, {{rt::Prop::Alpha, 1}}, {.delay = BADGE_DELAY});
}

rt::Container& ResultPanel::addBadge(const char* art, double scale) {
    auto pictures = BitmapSequenceConverter::artFrames(art, scale, scale);
    // Art with fewer frames than ranks repeats its last one: with three frames, ranks 2, 3 and 4
    // all show frame 2.
    for (size_t i = 0; i < _badges.size(); ++i) _badges[i] = pictures.at(std::min(i, pictures.size() - 1));
    _badgeHolder = std::make_shared<rt::Container>();
    _badge = std::make_shared<PictureBitmap>();
    _badgeHolder->addChild(_badge);
    _main->addChild(_badgeHolder);
    return *_badgeHolder;
}

void ResultPanel::setRank(int rank) {
    _badge->show(_badges[static_cast<size_t>(std::clamp(rank, 0, RANK_COUNT - 1))]);
    _remark->setText(Localization::getTranslation(remarkOf(rank)));
    fitRemark();
}

void ResultPanel::fitRemark() {
    const RemarkFit& fit = _remarkFit;
    const double sf = GlobalUtil::instance().scaleFactor;
    // Back to full scale before measuring, as an earlier remark may have left the text shrunk.
    _remark->scaleX = _remark->scaleY = 1;
    // From 30 down to 24 this tries 30, 28, 26 and 24; if none fits the line limit, the last size
    // tried stays.
    for (double size = fit.size; size >= fit.minSize; size -= 2) {
        _remark->setFontSize(size * sf);
        if (_remark->numLines() <= fit.lines) break;
    }
    const double width = _remark->width(), height = _remark->height();
    const double top = fit.top * sf, bottom = fit.bottom * sf;
    // A room of 100 and a text 125 high give 0.8. The inner max keeps an empty text's height from
    // dividing by zero.
    const double scale = std::min(1.0, (bottom - top) / std::max(1.0, height));
    _remark->scaleX = _remark->scaleY = scale;
    _remark->x = fit.x * sf - width * scale / 2;
    // The scaled height is at most the room, so the upper bound does not fall below `top`, as
    // std::clamp requires.
    _remark->y = std::clamp(fit.y * sf - height * scale / 2, top, bottom - height * scale);
}

TextDisplay& ResultPanel::addLabelBetween(const char* id, double size, uint32_t colour, bool shadow, double left,
                                          double right, double y) {
    const double sf = GlobalUtil::instance().scaleFactor;
    auto label = std::make_shared<TextDisplay>(id, size, colour, sf, 0.7, shadow, right - left);
    label->x = (left + right) / 2 * sf;
    label->y = y * sf;
    _main->addChild(label);
    return *label;
}

void ResultPanel::releasePanel() {
    // A panel closed through hide() gave its level back there, so just an open one does it here.
    if (_open) Overlay::hide(_main.get());
    _open = false;
    _countFields = {};
    _scoreField.reset();
    _remark.reset();
    _badgeHolder.reset();
    _badge.reset();
    _badges = {};
    // The count-up, the fades and any delayed move stop with the panel.
    rt::Tween::teardown(*_main);
    _main.reset();
}

}  // namespace zandrel

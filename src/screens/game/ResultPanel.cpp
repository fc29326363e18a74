#include "screens/game/ResultPanel.hpp"

#include "runtime/display/Container.hpp"
#include "runtime/text/TextField.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/misc/Overlay.hpp"

namespace zandrel {

void ResultPanel::hide() {
    if (!_main || !_open) return;
    _open = false;
    shrinkAway(_main);
}

void ResultPanel::growOver(rt::Container& parent, const std::shared_ptr<rt::Container>& panel) {
    rt::Tween::killAllOf(panel.get());
    Overlay::show(parent, panel);
    parent.addChild(panel);
    panel->scaleX = panel->scaleY = 0;
    rt::Tween::to(panel, GROW_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}}, {.ease = rt::Ease::BackOut});
}

void ResultPanel::shrinkAway(const std::shared_ptr<rt::Container>& panel) {
    Overlay::hide(panel.get());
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

}  // namespace zandrel

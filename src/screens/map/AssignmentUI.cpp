#include "screens/map/AssignmentUI.hpp"

#include <algorithm>
#include <limits>

#include "assignments/AssignmentManager.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/map/AssignmentTab.hpp"
#include "screens/map/MapScreen.hpp"

namespace zandrel {

AssignmentUI::AssignmentUI() {
    pointerEnabled = false;
    pointerChildren = false;
    const double s = MapScreen::hudScale();
    const auto backs = BitmapSequenceConverter::artFrames(ART_BACK, s, s);
    const AssignmentManager& manager = AssignmentManager::instance();
    // The board covers the town beneath it on purpose: an ink backing, hung
    // from the bar, under the see-through tabs, so that no place or padlock
    // shows through their text.
    if (!backs.empty()) {
        const double w = backs.front()->bitmapData->width(), h = backs.front()->bitmapData->height();
        const double pad = BACKING.pad * h, width = TAB_COUNT * w + 2 * pad;
        auto backing = std::make_shared<rt::Shape>();
        backing->name = "assignmentBacking";
        backing->beginFill(BACKING.rgb, BACKING.alpha);
        backing->drawRoundRect(-width / 2, -BACKING.corner * h, width, (1 + BACKING.corner) * h + pad,
                               BACKING.corner * h);
        backing->endFill();
        addChild(backing);
    }
    for (int d = 0; d < TAB_COUNT && d < static_cast<int>(backs.size()); ++d) {
        const auto& back = backs[static_cast<size_t>(d)];
        auto tab = std::make_shared<AssignmentTab>(AssignmentManager::getDifficultyText(d), back);
        const double w = back->bitmapData->width(), h = back->bitmapData->height();
        // Centred on its place when the background's registration point is its centre.
        tab->x = w * (d - 1);
        tab->y = h / 2;
        if (const AssignmentData* current = manager.getCurrentAssignmentByDifficulty(d))
            tab->updateText(current->description);
        addChild(tab);
        _tabs.push_back(std::move(tab));
    }
    // One type size across the board: the smallest that a tab's task needed.
    double smallest = std::numeric_limits<double>::max();
    for (const auto& tab : _tabs) smallest = std::min(smallest, tab->bodyShownSize());
    for (const auto& tab : _tabs) tab->limitBodySize(smallest);
}

void AssignmentUI::remove() {
    for (const auto& tab : _tabs) tab->remove();
    _tabs.clear();
    rt::Tween::teardown(*this);
}

}  // namespace zandrel

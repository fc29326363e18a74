/*
 * Builds a grid of trophy tiles and, in step with it, a carousel of cards, both from the
 * achievement list and sharing one picture per entry. show() grows the panel and makes the exit
 * button live once it is fully open. A click on a tile blocks the panel's children until the
 * carousel reports that it has closed. The exit button runs the way back: the dimmer goes, the
 * panel shrinks, and the owner's callback fires last. remove() ends the cabinet for good, since
 * tiles, pictures and callback are dropped.
 */
#include "screens/hq/HQAchievements.hpp"

#include "achievements/AchievementReference.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/hq/AchievementMenu.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/stores/StorePictures.hpp"

namespace zandrel {

HQAchievements::HQAchievements(CloseCallback onClose) : _onClose(std::move(onClose)) {
    const double sf = GlobalUtil::instance().scaleFactor;
    CentredPanel panel = ScreenLayout::centredPanel(NAME.panel, ART.back);
    _panel = panel.main;
    _exit = std::make_shared<ClickableObject>(StorePictures::drawing(ART.exit, sf), [this](ClickableObject&) { onHide(); });
    _exit->name = NAME.exit;
    const double exitWidth = _exit->width(), exitHeight = _exit->height();
    _exit->x = panel.width / 2 - exitWidth / 2;
    _exit->y = -panel.height / 2 + exitHeight / 2;
    _panel->addChild(_exit);

    _locked = StorePictures::drawing(ART.locked, sf);
    _trophies = BitmapSequenceConverter::artFrames(ART.trophies, sf, sf);
    _menu = std::make_shared<AchievementMenu>(ART.card, ART.cardClose);

    const PlayerData& profile = PlayerData::instance();
    const auto& achievements = AchievementReference::instance().achievementList();
    for (size_t i = 0; i < achievements.size(); ++i) {
        const AchievementData& a = achievements[i];
        // Frame numbers count from 1. A 0 wraps round to a huge index here, fails the bound check
        // below and so shows the lock.
        const size_t frame = static_cast<size_t>(a.frameNumber - 1);
        const bool won = profile.isAchievementObtained(a.id) && frame < _trophies.size();
        const BitmapSequenceItemPtr& picture = won ? _trophies[frame] : _locked;
        auto tile = std::make_shared<ClickableObject>(picture, [this](ClickableObject& t) { onClick(t); }, a.id);
        tile->name = "trophy" + std::to_string(a.id);
        tile->activate();
        // Entry 7 falls in column 2, row 1, which puts it at x = -300 + 300 = 0 and y = -70 + 155
        // = 85 before scaling.
        const auto column = static_cast<double>(i % COLUMNS), row = static_cast<double>(i / COLUMNS);
        tile->x = (LEFT + COLUMN_PITCH * column) * sf;
        tile->y = (TOP + ROW_PITCH * row) * sf;
        _panel->addChild(tile);
        _tiles.push_back(tile);
        // Kept index for index with _tiles, which is how pictureOf() finds a tile's picture.
        _tilePictures.push_back(picture);
        _menu->addItem(picture, a.name, a.description, a.id);
    }
}

HQAchievements::~HQAchievements() = default;

// An id without a tile gets the lock picture; after remove() that is a null pointer.
const BitmapSequenceItemPtr& HQAchievements::pictureOf(int id) const {
    for (size_t i = 0; i < _tiles.size(); ++i)
        if (_tiles[i]->tag == id) return _tilePictures[i];
    return _locked;
}

void HQAchievements::show(rt::Container& parent) {
    _parent = &parent;
    Overlay::show(parent, _panel);
    parent.addChild(_panel);
    _panel->scaleX = _panel->scaleY = 0;
    rt::Tween::to(_panel, OPEN_SECONDS, {{rt::Prop::ScaleX, 1}, {rt::Prop::ScaleY, 1}},
                  {.ease = rt::Ease::BackOut, .onComplete = [this] { _exit->activate(); }});
}

void HQAchievements::enableAll() { _panel->pointerChildren = true; }

void HQAchievements::disableAll() { _panel->pointerChildren = false; }

void HQAchievements::onClick(ClickableObject& tile) {
    if (!_parent) return;
    // Blocked before the carousel opens, so that no second tile or the exit can be clicked behind
    // it; the callback passed below lifts the block.
    disableAll();
    _menu->show(*_parent, tile.tag, [this] { enableAll(); });
}

void HQAchievements::onHide() {
    Overlay::hide(_panel.get());
    // Switched off at once, so a second click during the shrink cannot start the closing again.
    // The next show() switches it back on.
    _exit->deactivate();
    rt::Tween::to(_panel, OPEN_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::BackIn, .onComplete = [this] { onHideComplete(); }});
}

// Runs when the shrink has ended, so the owner gets control back with the panel already off its
// parent.
void HQAchievements::onHideComplete() {
    _panel->removeFromParent();
    if (_onClose) _onClose();
}

void HQAchievements::remove() {
    if (_exit) _exit->remove();
    for (const auto& tile : _tiles) tile->remove();
    _tiles.clear();
    _tilePictures.clear();
    _trophies.clear();
    _locked.reset();
    if (_menu) _menu->remove();
    // The opening and closing tweens call back into this object, so they have to be stopped before
    // it goes.
    if (_panel) rt::Tween::teardown(*_panel);
    _onClose = nullptr;
    _parent = nullptr;
}

}  // namespace zandrel

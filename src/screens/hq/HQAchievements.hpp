#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/misc/ClickableObject.hpp"

namespace zandrel {

class AchievementMenu;

// The trophy cabinet: the game's achievements as trophies in rows of five,
// each its own trophy when won and the lock otherwise, as the profile stood
// when the cabinet was built. A trophy opens its card in the carousel.
class HQAchievements {
public:
    using CloseCallback = std::function<void()>;

    static constexpr struct {
        const char *back, *exit, *locked, *trophies, *card, *cardClose;
    } ART{.back = "AchievementsBack", .exit = "CandyStoreSelectionExit", .locked = "TrophyLocked",
          .trophies = "Trophies", .card = "AchieveItemBack", .cardClose = "AchieveItemExitBack"};
    static constexpr struct {
        const char *panel, *exit;
    } NAME{.panel = "hqAchievements", .exit = "hqAchievementsExit"};
    static constexpr int COLUMNS = 5;
    // The first tile's place and the pitch of the grid, design units from the centre.
    static constexpr double LEFT = -300;
    static constexpr double TOP = -70;
    static constexpr double COLUMN_PITCH = 150;
    static constexpr double ROW_PITCH = 155;
    static constexpr double OPEN_SECONDS = 0.5;

    explicit HQAchievements(CloseCallback onClose);
    ~HQAchievements();
    HQAchievements(const HQAchievements&) = delete;
    HQAchievements& operator=(const HQAchievements&) = delete;

    void show(rt::Container& parent);
    void remove();
    void enableAll();
    void disableAll();

    // For inspection.
    const std::shared_ptr<rt::Container>& panel() const { return _panel; }
    const ClickableObjectPtr& exitButton() const { return _exit; }
    const std::vector<ClickableObjectPtr>& tiles() const { return _tiles; }
    const std::shared_ptr<AchievementMenu>& menu() const { return _menu; }
    const BitmapSequenceItemPtr& lockedPicture() const { return _locked; }
    const std::vector<BitmapSequenceItemPtr>& trophyPictures() const { return _trophies; }
    // The picture a tile shows.
    const BitmapSequenceItemPtr& pictureOf(int id) const;

private:
    void onClick(ClickableObject& tile);
    void onHide();
    void onHideComplete();

    std::shared_ptr<rt::Container> _panel;
    rt::Container* _parent = nullptr;
    CloseCallback _onClose;
    ClickableObjectPtr _exit;
    BitmapSequenceItemPtr _locked;
    std::vector<BitmapSequenceItemPtr> _trophies;
    std::vector<ClickableObjectPtr> _tiles;
    std::vector<BitmapSequenceItemPtr> _tilePictures;
    std::shared_ptr<AchievementMenu> _menu;
};

}  // namespace zandrel

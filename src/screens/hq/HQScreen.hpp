#pragma once

#include <array>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/HubScreen.hpp"
#include "screens/TutorialPages.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/stores/StoreRoom.hpp"

namespace zandrel {

class HQAchievements;
class HQStatus;
class ItemCountPopUp;
class ItemMenu;
class StoreWindow;
class Tutorial;

// The band's headquarters: a room whose trophy rack opens the trophy
// cabinet, whose desk opens the status board, and whose fridge and trunk open
// the owned consumables and instruments, to equip, remove or sell back at
// half price. While the trunk is open a button leads to the music store.
class HQScreen : public HubScreen {
public:
    // The texts it shows, by their localisation ids: a tile's caption, the
    // empty fridge, a sale asked and done, the way to the music store.
    static constexpr struct {
        const char *equipped, *fridge, *sureSell, *haveSold, *musicStore;
    } TEXT{.equipped = "vtStr173", .fridge = "vtStr569",
           .sureSell = "vtStr035", .haveSold = "vtStr561", .musicStore = "vtStr136"};
    static constexpr const char* USAGE_EVENT = "hqScreen";
    static constexpr TutorialPages TUTORIAL{"TutorialScreenHQ", "hq"};
    static constexpr const char* ART_BACKGROUND = "HQBack";
    static constexpr const char* NAME_EXIT = "hqExit";
    // The way to the music store while the trunk is open: its art and name.
    static constexpr struct {
        const char *art, *name;
    } GO_TO_STORE{"GoToStore", "goToStore"};
    static constexpr double STORE_MARGIN = 10;

    enum Tag { DECORATION, TROPHY_RACK, DESK, FRIDGE, TRUNK };
    static constexpr std::array<StoreRoom::Piece, 5> ROOM = {{
        {"HQTrophyRack", -22.65, -94.3, TROPHY_RACK},
        {"HQDesk", -283.6, 32.8, DESK},
        {"HQRefrigirator", 236.2, -18.85, FRIDGE},
        {"HQCouch", 357.2, 103.35, DECORATION, false, false},
        {"HQTrunk", 165.15, 168.3, TRUNK},
    }};
    // Toasts come in left of the trophy rack.
    static constexpr const char* TOAST_BESIDE = "HQTrophyRack";

    // What one unit sells back for: half the catalogue price, the fraction cut.
    static int64_t resaleValue(int cost) { return cost / 2; }

    HQScreen();
    ~HQScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // For inspection; null before init and after remove.
    const std::shared_ptr<rt::Container>& root() const { return _room; }
    const std::vector<ClickableObjectPtr>& furniture() const { return _furniture; }
    const std::shared_ptr<StoreWindow>& trunk() const { return _trunk.window; }
    const std::shared_ptr<ItemMenu>& trunkMenu() const { return _trunk.menu; }
    const std::shared_ptr<StoreWindow>& fridge() const { return _fridge.window; }
    const std::shared_ptr<ItemMenu>& fridgeMenu() const { return _fridge.menu; }
    const std::shared_ptr<ItemCountPopUp>& picker() const { return _picker; }
    const std::shared_ptr<HQStatus>& status() const { return _status; }
    const std::shared_ptr<HQAchievements>& achievements() const { return _achievements; }
    const ClickableObjectPtr& goToStore() const { return _goToStore; }
    const std::shared_ptr<Tutorial>& tutorial() const { return _tutorial; }
    const std::vector<BitmapSequenceItemPtr>& instrumentPictures() const { return _instBitSeq; }
    const std::vector<BitmapSequenceItemPtr>& itemPictures() const { return _itemBitSeq; }
    bool roomEnabled() const { return _roomEnabled; }

private:
    void onFurniture(ClickableObject& piece);
    void onInstrumentMenu(int id, int option);
    void onItemMenu(int id, int option);
    void sellInstrument(int id);
    void sellItem(int id, int count);
    // After a change that was not made: a notice when it passed the ceiling or
    // was not stored (then `then` runs when it closes), else `then` at once.
    void refused(bool pastCeiling, std::function<void()> then);
    void onMusicStoreClick();
    void repopulateInstWindow();
    void repopulateItemWindow();
    // Closes the carousel and shows its window again, filled anew.
    void refreshTrunk();
    void refreshFridge();
    void openTutorial();
    void enableAll();
    void disableAll();

    std::shared_ptr<rt::Container> _room;
    std::vector<ClickableObjectPtr> _furniture;
    ButtonPtr _exit;
    std::shared_ptr<Tutorial> _tutorial;
    StoreRoom::Shop _trunk;
    StoreRoom::Shop _fridge;
    // Index for index with the profile's owned instruments and item stacks.
    std::vector<BitmapSequenceItemPtr> _instBitSeq;
    std::vector<BitmapSequenceItemPtr> _itemBitSeq;
    std::shared_ptr<ItemCountPopUp> _picker;
    std::shared_ptr<HQStatus> _status;
    std::shared_ptr<HQAchievements> _achievements;
    ClickableObjectPtr _goToStore;
    bool _roomEnabled = true;
};

}  // namespace zandrel

/*
 * Holds the fixed values and the state of a shop screen that goes through init, show and remove in
 * that order. init creates the parts that show relies on, so the picker and the tutorial are null
 * until then. A purchase passes through onTile, onOption and onCount, with _buying linking the
 * last two.
 */
#pragma once

#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/HubScreen.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"
#include "screens/TutorialPages.hpp"
#include "screens/stores/StoreRoom.hpp"

namespace zandrel {

class ItemCountPopUp;
class ItemMenu;
class StoreWindow;
class Tutorial;

// The sweet shop: the consumables of the item table in a store window, a
// card for each, and the amount picker to buy them in counts. No level gate.
class CandyStoreScreen : public HubScreen {
public:
    static constexpr const char* LOC_BOUGHTFORPRICE = "vtStr592";
    // Sent bare when the screen is shown, and with the item's name and the count after a purchase.
    static constexpr const char* USAGE_EVENT = "candyStoreScreen";
    static constexpr TutorialPages TUTORIAL{"TutorialScreenCandyStore", "candyStore"};

    static constexpr const char* NAME_BACKGROUND = "candyStoreBackground";
    static constexpr LayoutPiece LAYOUT[] = {
        {NAME_BACKGROUND, "CandyStoreBackground", Anchor::Centre, 0, 0, ArtScale::Background},
    };
    static constexpr double WINDOW_DELAY = 1.0;
    // Longer than WINDOW_DELAY, so that a tutorial opening by itself disables a window already
    // told to show.
    static constexpr double TUTORIAL_DELAY = 1.1;
    // In design units; at scale factor 2 it comes to 10 pixels.
    static constexpr double CORNER_MARGIN = 5;

    CandyStoreScreen();
    ~CandyStoreScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // For inspection.
    const std::shared_ptr<rt::Container>& root() const { return _main; }
    const std::shared_ptr<StoreWindow>& window() const { return _shop.window; }
    const std::shared_ptr<ItemMenu>& menu() const { return _shop.menu; }
    const std::shared_ptr<ItemCountPopUp>& picker() const { return _picker; }
    const std::shared_ptr<Tutorial>& tutorial() const { return _tutorial; }

private:
    void fillMenu();
    void onTile(int id);
    void onOption(int id, int option);
    void onCount(int count);
    void openTutorial();

    std::shared_ptr<rt::Container> _main;
    // The handlers given to the shop, the picker and the tutorial capture this, so none of them
    // may call back once the screen is gone.
    StoreRoom::Shop _shop;
    std::shared_ptr<ItemCountPopUp> _picker;
    std::shared_ptr<Tutorial> _tutorial;
    // In the order of the item list, and kept after init because fillMenu needs them again after a
    // purchase.
    std::vector<BitmapSequenceItemPtr> _pictures;
    // Set just before the picker opens and not reset afterwards, so it means something only while
    // a choice of amount is under way.
    int _buying = -1;
};

}  // namespace zandrel

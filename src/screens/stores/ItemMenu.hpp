#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/PressTravel.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"
#include "screens/stores/CarouselCard.hpp"

namespace zandrel {

class ClickableObject;
class ItemDisplay;
class ScrollingUtil;

// The full-screen card carousel: one catalogue entry at a time on a large
// card, turned to the next or previous entry by a swipe or the arrows. An
// option button reports (entry id, option) to the owner, which carries it out;
// the carousel itself neither closes nor changes on an option.
class ItemMenu {
public:
    using ItemCallback = std::function<void(int id, int option)>;
    using CloseCallback = std::function<void()>;

    // What an option button does.
    enum Option : int { BUY, SELL, EQUIP, REMOVE };

    static constexpr double FADE_SECONDS = 0.5;
    static constexpr double TURN_SECONDS = 0.5;
    static constexpr double SNAP_SECONDS = 0.2;
    static constexpr double TURN_AT = 0.15;  // of the screen width dragged

    // The carousel covers the screen; the arrows rest at its sides, their
    // places in shares of the screen's size from its top left.
    static constexpr const char* NAME_CAROUSEL = "itemMenu";
    static constexpr const char* NAME_CLOSE = "itemMenuClose";
    static constexpr PanelPiece LEFT_ARROW{
        .name = "itemMenuLeft", .art = "ItemSelectionLeftArraw", .x = 0.1, .y = 0.5, .offset = PanelOffset::Shares};
    static constexpr PanelPiece RIGHT_ARROW{
        .name = "itemMenuRight", .art = "ItemSelectionRightArrow", .x = 0.9, .y = 0.5, .offset = PanelOffset::Shares};
    static constexpr const char* NAME_MONEY = "itemMenuMoney";

    using Entry = CarouselEntry;
    // Makes one card from the card's back picture.
    using CardFactory = std::function<std::shared_ptr<CarouselCard>(const BitmapSequenceItemPtr& back)>;

    // Art names: the card background, the option-button skin, the close art.
    ItemMenu(const std::string& cardBackground, const std::string& buttonArt, const std::string& closeArt,
             ItemCallback onItem, bool showMoney = true);
    virtual ~ItemMenu();
    ItemMenu(const ItemMenu&) = delete;
    ItemMenu& operator=(const ItemMenu&) = delete;

    void addItem(const BitmapSequenceItemPtr& picture, const std::string& name, const std::string& description,
                 int cost, int id, const std::vector<int>& options, int owned = 0);
    void clearItems();
    void show(rt::Container& parent, int id, CloseCallback onClose);
    void hide();
    void enableAll();
    void disableAll();
    void remove();

    // The carousel turns: the left arrow brings the next entry, the right the previous.
    void switchLeft();
    void switchRight();

    // For inspection.
    const std::shared_ptr<rt::Container>& carousel() const { return _carousel; }
    const std::shared_ptr<CarouselCard>& card() const { return _current; }
    // The card of an item carousel; null for another kind of card.
    std::shared_ptr<ItemDisplay> currentCard() const;
    const std::shared_ptr<rt::TextField>& moneyText() const { return _money; }
    const std::vector<Entry>& entries() const { return _entries; }
    bool inputEnabled() const { return _enabled; }

protected:
    // A carousel of other cards: `makeCard` makes its two cards.
    ItemMenu(const std::string& cardBackground, const CardFactory& makeCard, const std::string& closeArt,
             ItemCallback onItem, bool showMoney);

private:
    const Entry* entryOf(int id) const;
    const Entry* nextOf(int id) const;
    const Entry* previousOf(int id) const;
    void turn(bool toNext);
    void onPress(rt::Event& e);
    void onStep(double step);
    void onRelease();
    void stopListening();
    void setInput(bool on);

    std::shared_ptr<rt::Container> _carousel;
    std::shared_ptr<rt::Container> _holder;
    std::shared_ptr<CarouselCard> _current;
    std::shared_ptr<CarouselCard> _spare;
    std::shared_ptr<ClickableObject> _close;
    std::shared_ptr<ClickableObject> _left;
    std::shared_ptr<ClickableObject> _right;
    std::shared_ptr<rt::TextField> _money;
    std::unique_ptr<ScrollingUtil> _follower;
    PressTravel _travel;
    std::vector<Entry> _entries;
    ItemCallback _onItem;
    CloseCallback _onClose;
    bool _enabled = false;
    bool _turning = false;
    bool _restoreAfterSnap = false;
    rt::Connection _pressListener;
    rt::Connection _moveListener;
    rt::Connection _releaseListener;
};

}  // namespace zandrel

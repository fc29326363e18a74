/*
 * Sells the items of the item list for the player's cash. Control runs from a tile of the window
 * to that item's card, from the card's Buy option to the count picker, and from the picked count
 * to the purchase. A step that opens a further layer turns off input beneath it and hands that
 * layer a callback that turns it on again. The delayed calls belong to the screen's root, and init
 * must have built the pieces before show uses them.
 */
#include "screens/stores/CandyStoreScreen.hpp"

#include <memory>
#include <string>

#include "items/ItemReference.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/StorePictures.hpp"
#include "screens/stores/StoreRoom.hpp"
#include "screens/stores/StoreWindow.hpp"

namespace zandrel {

CandyStoreScreen::CandyStoreScreen() = default;
CandyStoreScreen::~CandyStoreScreen() = default;

void CandyStoreScreen::init(std::function<void()> ready, const ScreenData&) {
    _main = std::make_shared<rt::Container>();
    ScreenLayout::place(*_main, LAYOUT);
    // Tiles and cards share these pictures, matched to the items by list position, so fillMenu can
    // run again without fitting them anew.
    _pictures = StorePictures::fitted(ItemReference::ITEM_CLIP);
    _shop = StoreRoom::Shop(StoreRoom::SWEET_SHOP, [this](int id) { onTile(id); },
                            [this](int id, int option) { onOption(id, option); });
    const auto& items = ItemReference::instance().getItemList();
    // Where the pictures run out before the items do, the tile gets a null picture and keeps its
    // name and id.
    for (size_t i = 0; i < items.size(); ++i)
        _shop.window->addItem(i < _pictures.size() ? _pictures[i] : nullptr, items[i].name, true, items[i].id);
    fillMenu();
    _picker = std::make_shared<ItemCountPopUp>();
    _tutorial = std::make_shared<Tutorial>(TUTORIAL.clip, [this](ClickableObject&) { openTutorial(); });
    ready();
}

void CandyStoreScreen::fillMenu() {
    // The owned count is handed over as a plain number when a card is added, so the cards are
    // rebuilt whole after a purchase to show the new one.
    _shop.menu->clearItems();
    const auto& items = ItemReference::instance().getItemList();
    const PlayerData& profile = PlayerData::instance();
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemData& item = items[i];
        _shop.menu->addItem(i < _pictures.size() ? _pictures[i] : nullptr, item.name, item.description, item.cost, item.id,
                       {ItemMenu::BUY}, profile.getItemCountById(item.id));
    }
}

void CandyStoreScreen::show(rt::Container& parent) {
    parent.addChild(_main);
    SoundUtil::playBGM(BGM_HUB);
    rt::Analytics::event(USAGE_EVENT);
    rt::Tween::delayedCall(_main.get(), WINDOW_DELAY, [this] {
        _shop.window->show(*_main, [] { TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>()); });
    });
    rt::Tween::delayedCall(_main.get(), TUTORIAL_DELAY, [this] {
        const GlobalUtil& g = GlobalUtil::instance();
        const auto& button = _tutorial->tutorialButton();
        button->x = g.fullScreenWidth - button->width() / 2 - CORNER_MARGIN * g.scaleFactor;
        button->y = g.fullScreenHeight - button->height() / 2 - CORNER_MARGIN * g.scaleFactor;
        _main->addChild(button);
        button->activate();
        // The button is activated before this because openTutorial deactivates it; the other way
        // round it would stay live over the tutorial.
        if (PlayerData::instance().isTutorialFirstTime(TUTORIAL.key)) openTutorial();
    });
}

void CandyStoreScreen::openTutorial() {
    _shop.window->disableAll();
    _tutorial->tutorialButton()->deactivate();
    _tutorial->showTutorial([this] {
        _shop.window->enableAll();
        _tutorial->tutorialButton()->activate();
    });
}

void CandyStoreScreen::onTile(int id) {
    _tutorial->tutorialButton()->deactivate();
    _shop.openCard(*_main, id, [this] { _tutorial->tutorialButton()->activate(); });
}

void CandyStoreScreen::onOption(int id, int option) {
    const ItemData* item = ItemReference::instance().getItemDataByID(id);
    if (option != ItemMenu::BUY || !item) return;
    // The picker hands back only a count, so the item is remembered here for onCount.
    _buying = id;
    _shop.menu->disableAll();
    // As the allowable amount, the cash caps the count: at a cost of 30 with 100 in cash it stops
    // at 3, since a fourth would make 120.
    const int cash = static_cast<int>(PlayerData::instance().cash());
    _picker->show(*_main, item->cost, [this](int count) { onCount(count); }, [this] { _shop.menu->enableAll(); }, cash);
}

void CandyStoreScreen::onCount(int count) {
    const ItemData* item = ItemReference::instance().getItemDataByID(_buying);
    if (!item) return;
    PlayerData& profile = PlayerData::instance();
    if (!profile.buyItem(item->id, count, item->cost)) {
        // The cash no longer covers it, or the profile could not be written: nothing moved.
        PopUpHandler::instance().showNotification(*_main, profile.saveFailed() ? SharedText::UNSAVED : SharedText::NO_MONEY,
                                                  [this] { _shop.menu->enableAll(); });
        return;
    }
    rt::Analytics::event(USAGE_EVENT, item->name, std::to_string(count));
    // Widened before multiplying, since an int product could overflow: 50,000 units at 50,000 each
    // make 2,500,000,000, past a 32-bit int.
    const std::string price = "$" + Localization::numberFormat(static_cast<double>(int64_t{item->cost} * count));
    const std::string text = lprintf(
        LOC_BOUGHTFORPRICE, {{"count", count}, {"item", Localization::getTranslation(item->name)}, {"price", price}});
    PopUpHandler::instance().showNotification(*_main, text, [this] { _shop.window->enableAll(); });
    _shop.menu->hide();
    fillMenu();
}

void CandyStoreScreen::remove() {
    ScreenLayout::release(_shop, _picker, _tutorial);
    // The teardown stops delayed calls that capture this and needs the root, so _main is let go
    // only afterwards.
    if (_main) rt::Tween::teardown(*_main);
    ScreenLayout::release(_pictures, _main);
}

}  // namespace zandrel

/*
 * Runs a room whose furniture opens a status panel, a trophy cabinet and two windows of owned
 * things, instruments and items. Opening one switches the room's own pieces off, and each is given
 * enableAll() as its closing callback to switch them on again. A tile in a window opens its card,
 * and the option chosen there changes the profile, after which window and carousel are rebuilt
 * from it. _instBitSeq and _itemBitSeq run index for index with the profile's owned lists, so a
 * sale that shortens a list must drop the same picture.
 */
#include "screens/hq/HQScreen.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "instruments/InstrumentReference.hpp"
#include "items/ItemReference.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/hq/HQAchievements.hpp"
#include "screens/hq/HQStatus.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/stores/ItemCountPopUp.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/MusicStoreScreen.hpp"
#include "screens/stores/StorePictures.hpp"
#include "screens/stores/StoreWindow.hpp"

namespace zandrel {

namespace {

// Gives -1 when nothing matches, a value eraseAt() accepts and ignores.
template <typename List, typename Id>
std::ptrdiff_t indexOf(const List& list, Id matches) {
    auto it = std::find_if(list.begin(), list.end(), matches);
    return it == list.end() ? -1 : it - list.begin();
}

// An index outside the list, -1 included, leaves it untouched, so callers can pass on what
// indexOf() found without a check.
template <typename List>
void eraseAt(List& list, std::ptrdiff_t index) {
    if (index >= 0 && index < static_cast<std::ptrdiff_t>(list.size())) list.erase(list.begin() + index);
}

std::string translated(const std::string& id) { return Localization::getTranslation(id); }

}  // namespace

HQScreen::HQScreen() = default;
HQScreen::~HQScreen() = default;

// Builds every window and panel up front, with nothing shown yet, and calls `ready` last, when all
// the members that show() and the callbacks use exist.
void HQScreen::init(std::function<void()> ready, const ScreenData&) {
    const PlayerData& profile = PlayerData::instance();
    _room = std::make_shared<rt::Container>();
    _furniture = StoreRoom::furnish(*_room, ART_BACKGROUND, ROOM, [this](ClickableObject& c) { onFurniture(c); });
    _exit = StoreRoom::addExit(*_room, NAME_EXIT, [] {
        TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>());
    });
    _tutorial = std::make_shared<Tutorial>(TUTORIAL.clip, [this](ClickableObject&) { openTutorial(); });

    // The first callback opens a clicked tile's card, the second takes the option chosen on that
    // card. Both reach the shop through `this`, so they work on the member as it stands when
    // clicked.
    _trunk = StoreRoom::Shop(StoreRoom::MUSIC_SHOP, [this](int id) { _trunk.openCard(*_room, id); },
                             [this](int id, int option) { onInstrumentMenu(id, option); });
    const InstrumentReference& instruments = InstrumentReference::instance();
    for (int id : profile.obtainedInstruments()) {
        const InstrumentData* model = instruments.getInstrumentDataByID(id);
        // An instrument the catalogue does not know still gets a null entry; skipping it would
        // shift each later picture onto the wrong instrument.
        _instBitSeq.push_back(model ? StorePictures::fitted(model->displayClass, model->frameNumber) : nullptr);
    }
    repopulateInstWindow();

    _fridge = StoreRoom::Shop(StoreRoom::SWEET_SHOP, [this](int id) { _fridge.openCard(*_room, id); },
                              [this](int id, int option) { onItemMenu(id, option); });
    const ItemReference& items = ItemReference::instance();
    // One picture for each stack, not for each piece, with null holding the place of an unknown
    // item as in the instrument list.
    for (const ItemStack& stack : profile.obtainedItems()) {
        const ItemData* item = items.getItemDataByID(stack.id);
        _itemBitSeq.push_back(item ? StorePictures::fitted(item->displayClass, item->frameNumber) : nullptr);
    }
    repopulateItemWindow();

    _picker = std::make_shared<ItemCountPopUp>();
    // Status panel and cabinet hand control back through enableAll(), the counterpart of the
    // disableAll() in onFurniture().
    _status = std::make_shared<HQStatus>([this] { enableAll(); });
    _achievements = std::make_shared<HQAchievements>([this] { enableAll(); });
    _goToStore = std::make_shared<ClickableObject>(StorePictures::drawing(GO_TO_STORE.art, GlobalUtil::instance().scaleFactor),
                                                   [this](ClickableObject&) { onMusicStoreClick(); });
    _goToStore->name = GO_TO_STORE.name;
    ready();
}

namespace {

// What a tile and its card show of one owned entry.
struct OwnedCard {
    // Name and description point into the catalogue's entry instead of copying it; a card lives
    // for one turn of the loop in refill().
    const std::string* name;
    const std::string* description;
    int cost;
    int id;
    bool equipped;
    std::vector<int> options;
    int count;
};

// Fills a window and its carousel anew, entry for entry with the owned list
// and its pictures; an entry the catalogue does not know is passed over.
void refill(const StoreRoom::Shop& shop, const std::vector<BitmapSequenceItemPtr>& pictures, size_t owned,
            const std::function<std::optional<OwnedCard>(size_t)>& cardOf) {
    ItemMenu& menu = *shop.menu;
    StoreWindow& window = *shop.window;
    // Both are emptied first and then filled in the same pass, so a tile and its card carry the
    // same id and picture.
    menu.clearItems();
    window.clearWindow();
    for (size_t i = 0; i < owned; ++i) {
        const std::optional<OwnedCard> card = cardOf(i);
        if (!card) continue;
        // An index past the end of the pictures gives a null picture instead of reading out of
        // range.
        const BitmapSequenceItemPtr picture = i < pictures.size() ? pictures[i] : nullptr;
        menu.addItem(picture, *card->name, *card->description, card->cost, card->id, card->options, card->count);
        // An equipped entry shows the equipped text on its tile in place of its name; its card
        // keeps the name.
        window.addItem(picture, card->equipped ? HQScreen::TEXT.equipped : *card->name, true, card->id);
    }
}

}  // namespace

void HQScreen::repopulateInstWindow() {
    const PlayerData& profile = PlayerData::instance();
    const auto& owned = profile.obtainedInstruments();
    refill(_trunk, _instBitSeq, owned.size(), [&](size_t i) -> std::optional<OwnedCard> {
        const InstrumentData* model = InstrumentReference::instance().getInstrumentDataByID(owned[i]);
        if (!model) return std::nullopt;
        // Equipped means that this very model is the one the profile holds for its instrumentID,
        // so several models can be equipped at once if their instrumentIDs differ.
        const bool equipped = profile.getEquippedInstrument(model->instrumentID) == model->id;
        // An equipped instrument gets no options, so it can be neither sold nor taken off from its
        // card; equipping another model of the same instrumentID frees it. The count is 1, as each
        // entry stands for a single instrument.
        return OwnedCard{&model->name, &model->description, model->cost, model->id, equipped,
                         equipped ? std::vector<int>{} : std::vector<int>{ItemMenu::SELL, ItemMenu::EQUIP}, 1};
    });
}

void HQScreen::repopulateItemWindow() {
    const PlayerData& profile = PlayerData::instance();
    const auto& owned = profile.obtainedItems();
    refill(_fridge, _itemBitSeq, owned.size(), [&](size_t i) -> std::optional<OwnedCard> {
        const ItemData* item = ItemReference::instance().getItemDataByID(owned[i].id);
        if (!item) return std::nullopt;
        const bool equipped = profile.getEquippedItem(item->category) == item->id;
        // Unlike an instrument, an equipped item can be taken off, and it has to be before its
        // card offers a sale. The last field is the size of the stack.
        return OwnedCard{&item->name, &item->description, item->cost, item->id, equipped,
                         equipped ? std::vector<int>{ItemMenu::REMOVE}
                                  : std::vector<int>{ItemMenu::SELL, ItemMenu::EQUIP},
                         owned[i].n};
    });
}

void HQScreen::show(rt::Container& parent) {
    StoreRoom::enter(parent, _room, *_tutorial, TUTORIAL.key, USAGE_EVENT, [this] { openTutorial(); });
    // On the wall above the desk, left of the trophy rack, over the window.
    if (auto rack = _room->childByName(TOAST_BESIDE))
        StoreRoom::keepToastsBeside(*rack, StoreRoom::Side::Left, *_tutorial->tutorialButton());
}

void HQScreen::openTutorial() {
    // The room is blocked for as long as the tutorial is up; its closing callback opens the room
    // again.
    disableAll();
    _tutorial->showTutorial([this] { enableAll(); });
}

// The windows open inside the room's container, so the room's own pieces are
// switched one by one.
void HQScreen::disableAll() {
    _roomEnabled = false;
    for (const auto& piece : _furniture) piece->pointerEnabled = piece->pointerChildren = false;
    _exit->pointerEnabled = _exit->pointerChildren = false;
    _tutorial->tutorialButton()->deactivate();
}

void HQScreen::enableAll() {
    _roomEnabled = true;
    for (const auto& piece : _furniture) piece->pointerEnabled = piece->pointerChildren = true;
    _exit->pointerEnabled = _exit->pointerChildren = true;
    _tutorial->tutorialButton()->activate();
    // This is also the trunk window's closing callback, so the store button leaves together with
    // the window. For the other windows the button is not in the room and the two calls have
    // nothing to take away.
    _goToStore->deactivate();
    _goToStore->removeFromParent();
}

// The room goes dead first, and each branch must see to it that enableAll() runs later. The status
// panel and the cabinet were given it in init(), while the windows and the empty fridge's notice
// get it here. A tag without a branch switches the room on again at once.
void HQScreen::onFurniture(ClickableObject& piece) {
    disableAll();
    switch (piece.tag) {
        case DESK:
            rt::Analytics::event(USAGE_EVENT, "openStatus");
            _status->show(*_room);
            return;
        case TROPHY_RACK:
            rt::Analytics::event(USAGE_EVENT, "openAchievements");
            _achievements->show(*_room);
            return;
        case FRIDGE:
            rt::Analytics::event(USAGE_EVENT, "openFridge");
            // An empty fridge opens no window; a notice takes its place, and dismissing it frees
            // the room.
            if (PlayerData::instance().obtainedItems().empty())
                PopUpHandler::instance().showNotification(*_room, TEXT.fridge, [this] { enableAll(); });
            else
                _fridge.window->show(*_room, [this] { enableAll(); });
            return;
        case TRUNK: {
            rt::Analytics::event(USAGE_EVENT, "openInstruments");
            _trunk.window->show(*_room, [this] { enableAll(); });
            const GlobalUtil& g = GlobalUtil::instance();
            // The button is placed by its centre, hence the half width: on a screen 1000 wide, a
            // button 100 wide with a scaled margin of 20 lands at x = 930.
            _goToStore->x = g.fullScreenWidth - _goToStore->width() / 2 - STORE_MARGIN * g.scaleFactor;
            _goToStore->y = g.fullScreenHeight - _goToStore->height() / 2 - STORE_MARGIN * g.scaleFactor;
            // Added after the window has been shown, so that it lies above it and can be clicked.
            _room->addChild(_goToStore);
            _goToStore->activate();
            return;
        }
        default: enableAll();
    }
}

// Called after the profile has changed: the card closes, the contents are read afresh and the
// window is shown again. The closing callback is passed anew, so closing the window still frees
// the room.
void HQScreen::refreshTrunk() {
    _trunk.menu->hide();
    repopulateInstWindow();
    _trunk.window->show(*_room, [this] { enableAll(); });
    // The window came back above the store button, which stays usable on top.
    if (_goToStore->parent()) _room->addChild(_goToStore);
}

// The same round as refreshTrunk(), without a store button to lift back on top.
void HQScreen::refreshFridge() {
    _fridge.menu->hide();
    repopulateItemWindow();
    _fridge.window->show(*_room, [this] { enableAll(); });
}

void HQScreen::onInstrumentMenu(int id, int option) {
    const InstrumentData* model = InstrumentReference::instance().getInstrumentDataByID(id);
    if (!model) return;
    if (option == ItemMenu::EQUIP) {
        // A failed change is explained if the profile could not be saved. The refresh follows
        // either way and shows what the profile really holds, so nothing is left for the callback
        // to do.
        if (!PlayerData::instance().changeEquippedInstrument(model->instrumentID, id)) refused(false, [] {});
        refreshTrunk();
        return;
    }
    if (option != ItemMenu::SELL) return;
    // The carousel stays blocked while the question is up. Declining unblocks it; agreeing leads
    // to sellInstrument(), which either unblocks it or closes the card.
    _trunk.menu->disableAll();
    const std::string question =
        lprintf(TEXT.sureSell, {{"item", "\n" + translated(model->name) + "\n"},
                               {"price", "$" + Localization::numberFormat(static_cast<double>(resaleValue(model->cost)))}});
    PopUpHandler::instance().showConfirmation(*_room, question, [this, id] { sellInstrument(id); },
                                              [this] { _trunk.menu->enableAll(); });
}

void HQScreen::sellInstrument(int id) {
    const InstrumentData* model = InstrumentReference::instance().getInstrumentDataByID(id);
    PlayerData& profile = PlayerData::instance();
    // Looked up before the sale, while the instrument is still in the list. With 3, 5 and 9 owned,
    // selling 5 finds index 1, and picture 1 is the one to drop afterwards.
    const std::ptrdiff_t index = indexOf(profile.obtainedInstruments(), [id](int owned) { return owned == id; });
    if (!model) return _trunk.menu->enableAll();
    const int64_t value = resaleValue(model->cost);
    if (!profile.sellInstrument(id, value)) {
        // Nothing moved: the card stays as it was, and a sale past the ceiling
        // or a profile that could not be written is explained.
        refused(profile.passesCeiling(value, false), [this] { _trunk.menu->enableAll(); });
        return;
    }
    // Must come before the refresh, which pairs pictures and instruments by index.
    eraseAt(_instBitSeq, index);
    refreshTrunk();
    // The refresh has just shown the window again, so it is blocked here until the notice about
    // the sale is dismissed.
    _trunk.window->disableAll();
    PopUpHandler::instance().showNotification(*_room, lprintf(TEXT.haveSold, {{"item", "\n" + translated(model->name)}}),
                                              [this] { _trunk.window->enableAll(); });
}

void HQScreen::onItemMenu(int id, int option) {
    const ItemData* item = ItemReference::instance().getItemDataByID(id);
    if (!item) return;
    PlayerData& profile = PlayerData::instance();
    switch (option) {
        case ItemMenu::EQUIP:
            // As with instruments, a refusal is followed by a refresh, so the tile and card show
            // the state the profile kept.
            if (!profile.equipItem(id)) refused(false, [] {});
            refreshFridge();
            return;
        case ItemMenu::REMOVE:
            if (!profile.unequipItem(id)) refused(false, [] {});
            refreshFridge();
            return;
        case ItemMenu::SELL:
            _fridge.menu->disableAll();
            // The picker gets the resale value of a single piece and the number owned. Its first
            // callback sells the chosen count, its second gives the card back unsold.
            _picker->show(*_room, static_cast<int>(resaleValue(item->cost)), [this, id](int count) { sellItem(id, count); },
                          [this] { _fridge.menu->enableAll(); }, 0, false, profile.getItemCountById(id));
            return;
        default: return;
    }
}

void HQScreen::sellItem(int id, int count) {
    const ItemData* item = ItemReference::instance().getItemDataByID(id);
    PlayerData& profile = PlayerData::instance();
    const std::ptrdiff_t index = indexOf(profile.obtainedItems(), [id](const ItemStack& s) { return s.id == id; });
    // Both this and the index are taken before the sale changes the stack. Selling 3 of 3 ends the
    // stack and its picture; selling 2 of 3 leaves both in place.
    const bool soldOut = count == profile.getItemCountById(id);
    if (!item) return _fridge.menu->enableAll();
    const int64_t value = resaleValue(item->cost);
    if (!profile.sellItem(id, count, value)) {
        // The sale takes the value of one piece, but the ceiling is tested with the whole sum: 4
        // pieces at 50 are tested as 200.
        refused(profile.passesCeiling(value * count, false), [this] { _fridge.menu->enableAll(); });
        return;
    }
    if (soldOut) eraseAt(_itemBitSeq, index);
    refreshFridge();
    _fridge.window->disableAll();
    if (Localization::LANGUAGE() != Localization::EN) return;
    // The sale text names what was sold through its placeholder: here the count and the item.
    PopUpHandler::instance().showNotification(
        *_room, lprintf(TEXT.haveSold, {{"item", std::to_string(count) + " " + translated(item->name)}}),
        [this] { _fridge.window->enableAll(); });
}

// Explains a refused change and then runs `then`. Going past the ceiling is named ahead of a
// failed save; with neither, no notice appears and `then` runs at once. Callers put the unblocking
// of their card in `then`, so it has to be reached on both paths.
void HQScreen::refused(bool pastCeiling, std::function<void()> then) {
    const char* text = pastCeiling                         ? SharedText::PAST_CEILING
                       : PlayerData::instance().saveFailed() ? SharedText::UNSAVED
                                                             : nullptr;
    if (!text) return then();
    PopUpHandler::instance().showNotification(*_room, text, std::move(then));
}

void HQScreen::onMusicStoreClick() {
    // Off while the question is up, so it cannot be asked twice; declining switches the button
    // back on, agreeing leaves for the store.
    _goToStore->deactivate();
    PopUpHandler::instance().showConfirmation(
        *_room, TEXT.musicStore,
        [] { TransitionScreen::instance().loadNextScreen(std::make_shared<MusicStoreScreen>()); },
        [this] { _goToStore->activate(); });
}

void HQScreen::remove() {
    StoreRoom::leave();
    ScreenLayout::release(_furniture, _exit, _tutorial, _trunk, _fridge, _picker, _status,
                          _achievements, _goToStore);
    // The room outlives its pieces by this one step, because the teardown needs it to reach the
    // tweens; it is released right after, with the picture lists. A screen that has no room skips
    // the teardown.
    if (_room) rt::Tween::teardown(*_room);
    ScreenLayout::release(_instBitSeq, _itemBitSeq, _room);
}

}  // namespace zandrel

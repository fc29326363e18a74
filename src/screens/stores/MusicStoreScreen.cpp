/*
 * Runs a shop in three layers: the room, a window of tiles and a carousel of cards for what can be
 * bought. A click in the room sets _sound and _type, and refill() builds the window and the
 * carousel from them and the player's profile. A chosen tile opens its card, whose buy option goes
 * through onOption() and a confirmation to buy(), which commits the purchase and fills the window
 * anew. Each layer is switched off while a later one or a pop-up is open and is given back by that
 * one's callback.
 */
#include "screens/stores/MusicStoreScreen.hpp"

#include <memory>
#include <string>

#include "assignments/AssignmentManager.hpp"
#include "instruments/InstrumentReference.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/Tutorial.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/StorePictures.hpp"
#include "screens/stores/StoreWindow.hpp"
#include "sounds/SoundReference.hpp"

namespace zandrel {

namespace {

constexpr const char* ART_BACKGROUND = "MusicStoreBackground";

// The pictures of the instrument types, in type order.
constexpr std::array<const char*, 6> MODEL_CLIPS = {"ItemAcousticGuitar", "ItemBassGuitar",     "ItemTambourine",
                                                    "ItemElectricGuitar", "ItemDrums",          "ItemKeyboard"};

std::string price(int amount) { return "$" + Localization::numberFormat(amount); }

}  // namespace

MusicStoreScreen::MusicStoreScreen() = default;
MusicStoreScreen::~MusicStoreScreen() = default;

// Builds everything before calling ready(), and only show() puts the room on screen.
void MusicStoreScreen::init(std::function<void()> ready, const ScreenData&) {
    _room = std::make_shared<rt::Container>();
    // Every piece reports to the same handler, which tells them apart by the tag set in ROOM.
    _objects = StoreRoom::furnish(*_room, ART_BACKGROUND, ROOM, [this](ClickableObject& c) { onObject(c); });
    _exit = StoreRoom::addExit(*_room, NAME_EXIT, [] {
        TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>());
    });

    _shop = StoreRoom::Shop(StoreRoom::MUSIC_SHOP, [this](int id) { onTile(id); },
                            [this](int id, int option) { onOption(id, option); });
    // MODEL_CLIPS is in type order, so the index here is the instrument type that refill() looks
    // up.
    for (size_t t = 0; t < MODEL_CLIPS.size(); ++t) _instrumentPictures[t] = StorePictures::fitted(MODEL_CLIPS[t]);
    // One clip holds the sheets of all types; refill() picks from it by the loop's instrument
    // type.
    _sheetPictures = StorePictures::fitted(ART_SHEET);
    _tutorial = std::make_shared<Tutorial>(TUTORIAL.clip, [this](ClickableObject&) { openTutorial(); });
    ready();
}

void MusicStoreScreen::show(rt::Container& parent) {
    StoreRoom::enter(parent, _room, *_tutorial, TUTORIAL.key, USAGE_EVENT, [this] { openTutorial(); });
    // Right of the wall of instruments, over the window.
    if (auto wall = _room->childByName(TOAST_BESIDE))
        StoreRoom::keepToastsBeside(*wall, StoreRoom::Side::Right, *_tutorial->tutorialButton());
}

// The room stays off until the tutorial reports that it is done.
void MusicStoreScreen::openTutorial() {
    disableRoom();
    _tutorial->showTutorial([this] { enableRoom(); });
}

void MusicStoreScreen::enableRoom() { setRoomInput(true); }

void MusicStoreScreen::disableRoom() { setRoomInput(false); }

// The windows open inside the room's container, so the room's own pieces are
// switched one by one (and keep their full opacity).
void MusicStoreScreen::setRoomInput(bool on) {
    // Kept as a flag of its own for roomEnabled(); the pieces below carry the actual switches.
    _roomEnabled = on;
    for (const auto& o : _objects) o->pointerEnabled = o->pointerChildren = on;
    if (_exit) _exit->pointerEnabled = _exit->pointerChildren = on;
    if (on)
        _tutorial->tutorialButton()->activate();
    else
        _tutorial->tutorialButton()->deactivate();
}

void MusicStoreScreen::onObject(ClickableObject& object) {
    // SHEET_TAG is -1, outside the instrument types 0 to 5, so it has to be sorted out before the
    // tag is used as a type.
    if (object.tag == SHEET_TAG)
        openSheet();
    else
        openInstruments(object.tag);
}

void MusicStoreScreen::openInstruments(int type) {
    // refill() indexes the pictures by _type without a check of its own, so a type outside 0 to 5
    // is turned away here.
    if (type < 0 || type >= static_cast<int>(_instrumentPictures.size())) return;
    // Set before refill(), which reads both fields to decide what to list.
    _sound = false;
    _type = type;
    refill();
    disableRoom();
    _shop.window->show(*_room, [this] { enableRoom(); });
}

void MusicStoreScreen::openSheet() {
    // _type keeps the last instrument type and is not read while _sound is set.
    _sound = true;
    refill();
    disableRoom();
    _shop.window->show(*_room, [this] { enableRoom(); });
}

// Rebuilds both layers from the profile as it is now. The window also gets tiles that cannot be
// chosen, but the carousel gets only what can be bought, so swiping passes over owned and locked
// entries.
void MusicStoreScreen::refill() {
    _shop.window->clearWindow();
    _shop.menu->clearItems();
    const PlayerData& profile = PlayerData::instance();
    if (!_sound) {
        const int level = profile.getInstrumentLevel(_type);
        const auto& pictures = _instrumentPictures[static_cast<size_t>(_type)];
        const auto models = InstrumentReference::instance().getInstrumentListtByInstrumentID(_type);
        for (size_t i = 0; i < models.size(); ++i) {
            const InstrumentData& m = *models[i];
            // Pictures go with models by position; a model beyond the last picture gets none.
            const BitmapSequenceItemPtr picture = i < pictures.size() ? pictures[i] : nullptr;
            // Ownership is tested first, so an owned model is shown as purchased whatever the
            // player's level.
            if (profile.isInstrumentObtained(m.id)) {
                _shop.window->addItem(picture, TEXT.purchased, false, m.id);
            } else if (level >= m.levelRequired) {
                _shop.window->addItem(picture, m.name, true, m.id);
                _shop.menu->addItem(picture, m.name, m.description, m.cost, m.id, {ItemMenu::BUY});
            } else {
                _shop.window->addItem(picture, lprintf(TEXT.unlock, {{"level", m.levelRequired}}), false, m.id);
            }
        }
        return;
    }
    for (const SoundData& s : SoundReference::instance().getSoundList()) {
        // Owned loops are left out altogether, unlike owned models, which keep a tile. A loop
        // therefore disappears from the window once bought.
        if (s.instrumentID == SoundReference::TALLIMO_SONG || profile.isSoundObtained(s.id)) continue;
        // The type is an index into the sheet pictures below, so a loop without a picture for its
        // type is skipped.
        if (s.instrumentID < 0 || s.instrumentID >= static_cast<int>(_sheetPictures.size())) continue;
        const BitmapSequenceItemPtr& picture = _sheetPictures[static_cast<size_t>(s.instrumentID)];
        if (profile.getInstrumentLevel(s.instrumentID) >= s.levelRequired) {
            _shop.window->addItem(picture, s.name, true, s.id);
            _shop.menu->addItem(picture, s.name, s.description, s.cost, s.id, {ItemMenu::BUY});
        } else {
            _shop.window->addItem(picture, lprintf(TEXT.unlock, {{"level", s.levelRequired}}), false, s.id);
        }
    }
}

void MusicStoreScreen::onTile(int id) {
    _shop.openCard(*_room, id);
}

void MusicStoreScreen::onOption(int id, int option) {
    if (option != ItemMenu::BUY) return;
    // Keeps a second press from starting another purchase while a pop-up is open. Each way out
    // that buys nothing has to call enableAll() again.
    _shop.menu->disableAll();
    // The id is looked up among models or loops as _sound tells, so at most one of the two
    // pointers is set.
    const InstrumentData* model = _sound ? nullptr : InstrumentReference::instance().getInstrumentDataByID(id);
    const SoundData* sound = _sound ? SoundReference::instance().getSoundDataByID(id) : nullptr;
    if (!model && !sound) {
        _shop.menu->enableAll();
        return;
    }
    const std::string& name = model ? model->name : sound->name;
    const int cost = model ? model->cost : sound->cost;
    // Cash equal to the cost will do: 500 buys an item at 500. This spares the player a pointless
    // question; buy() still depends on the result of the purchase itself.
    if (PlayerData::instance().cash() < cost) {
        PopUpHandler::instance().showNotification(*_room, SharedText::NO_MONEY, [this] { _shop.menu->enableAll(); });
        return;
    }
    rt::Analytics::event(USAGE_EVENT, "buy", name);
    const std::string question =
        lprintf(TEXT.purchaseFor, {{"item", Localization::getTranslation(name)}, {"price", price(cost)}});
    // Only the id is captured, and buy() looks the item up again. The carousel stays off while the
    // question is open.
    PopUpHandler::instance().showConfirmation(*_room, question, [this, id] { buy(id); },
                                              [this] { _shop.menu->enableAll(); });
}

void MusicStoreScreen::buy(int id) {
    PlayerData& profile = PlayerData::instance();
    const InstrumentData* model = _sound ? nullptr : InstrumentReference::instance().getInstrumentDataByID(id);
    const SoundData* sound = _sound ? SoundReference::instance().getSoundDataByID(id) : nullptr;
    // The purchase and the assignments a model completes, in one save.
    const bool bought = profile.commit([&] {
        if (model) {
            if (!profile.buyInstrument(id, model->cost)) return false;
            // Only models count towards assignments; a bought loop leaves them alone.
            for (const auto& [assignment, amount] : MODEL_ASSIGNMENTS)
                AssignmentManager::instance().processAssignment(assignment, amount);
            return true;
        }
        return sound && profile.buySound(id, sound->cost);
    });
    if (!bought) {
        // commit() gives false for a refused purchase and for a failed save alike, so saveFailed()
        // picks the message.
        PopUpHandler::instance().showNotification(*_room, profile.saveFailed() ? SharedText::UNSAVED : SharedText::NO_MONEY,
                                                  [this] { _shop.menu->enableAll(); });
        return;
    }
    // Refers to the reference data and not to the shop's lists, so it outlives the refill() below.
    const std::string& name = model ? model->name : sound->name;
    _shop.menu->hide();
    // The profile has changed, so the tiles are rebuilt before the window is shown: a model now
    // reads as purchased and a loop is gone.
    refill();
    _shop.window->show(*_room, [this] { enableRoom(); });
    // The window is visible behind the notice but takes no presses until the notice is closed.
    _shop.window->disableAll();
    PopUpHandler::instance().showNotification(*_room, lprintf(TEXT.bought, {{"item", Localization::getTranslation(name)}}),
                                              [this] { _shop.window->enableAll(); });
}

void MusicStoreScreen::remove() {
    StoreRoom::leave();
    ScreenLayout::release(_shop, _objects, _exit, _tutorial);
    // Ends the room's tweens while _room is still held; the line after lets go of it.
    if (_room) rt::Tween::teardown(*_room);
    ScreenLayout::release(_instrumentPictures, _sheetPictures, _room);
}

}  // namespace zandrel

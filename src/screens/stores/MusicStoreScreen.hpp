#pragma once

#include <array>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "screens/HubScreen.hpp"
#include "screens/SharedText.hpp"
#include "screens/TutorialPages.hpp"
#include "screens/stores/StoreRoom.hpp"

namespace zandrel {

class Button;
class ClickableObject;
class ItemMenu;
class StoreWindow;
class Tutorial;

// The music shop: a room with the six instrument types on display and a
// sheet of music. An instrument opens the models of its type, the sheet the
// loops not owned yet; each is bought on its own after a confirmation, and
// only once the member who plays that type has the required level.
class MusicStoreScreen : public HubScreen {
public:
    // The texts it shows, by their localisation ids: a purchase asked and
    // done; a tile's caption when owned or locked.
    static constexpr struct {
        const char *purchaseFor, *bought, *purchased, *unlock;
    } TEXT{.purchaseFor = "vtStr593", .bought = "vtStr558",
           .purchased = "vtStr399", .unlock = "vtStr526"};
    static constexpr const char* USAGE_EVENT = "musicStoreScreen";
    static constexpr TutorialPages TUTORIAL{"TutorialScreenMusicStore", "musicStore"};
    static constexpr const char* ART_SHEET = "ItemMusicSheet";
    static constexpr const char* NAME_EXIT = "musicStoreExit";
    static constexpr int SHEET_TAG = -1;  // the sheet's tag among the instrument types
    // Assignments that count a bought model.
    static constexpr std::array<std::pair<int, double>, 3> MODEL_ASSIGNMENTS = {{{7, 0}, {14, 1}, {21, 1}}};

    // Tagged by instrument type, or SHEET_TAG.
    static constexpr std::array<StoreRoom::Piece, 7> ROOM = {{
        {"MusicStoreAcousticGuitar", 0.1, -91.9, 0},
        {"MusicStoreBassGuitar", 105.35, -93.85, 1},
        {"MusicStoreElectricGuitar", -101.85, -93.5, 3},
        {"MusicStoreTambourine", 40.55, 16.95, 2},
        {"MusicStoreDrums", 167.25, 153.05, 4},
        {"MusicStoreKeyboard", -222.6, 201.35, 5},
        {"MusicStoreSoundSample", -308.65, -201.95, SHEET_TAG},
    }};
    // The rightmost instrument on the wall; toasts come in right of it.
    static constexpr const char* TOAST_BESIDE = "MusicStoreBassGuitar";

    MusicStoreScreen();
    ~MusicStoreScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // Opens the window of an instrument type, or the sheet of loops.
    void openInstruments(int type);
    void openSheet();

    // For inspection.
    const std::shared_ptr<rt::Container>& root() const { return _room; }
    const std::shared_ptr<StoreWindow>& window() const { return _shop.window; }
    const std::shared_ptr<ItemMenu>& menu() const { return _shop.menu; }
    const std::shared_ptr<Tutorial>& tutorial() const { return _tutorial; }
    const std::vector<std::shared_ptr<ClickableObject>>& roomObjects() const { return _objects; }
    bool roomEnabled() const { return _roomEnabled; }
    int openType() const { return _type; }

private:
    void onObject(ClickableObject& object);
    void onTile(int id);
    void onOption(int id, int option);
    void buy(int id);
    void refill();
    void enableRoom();
    void disableRoom();
    void setRoomInput(bool on);
    void openTutorial();

    std::shared_ptr<rt::Container> _room;
    StoreRoom::Shop _shop;
    std::shared_ptr<Tutorial> _tutorial;
    std::shared_ptr<Button> _exit;
    std::vector<std::shared_ptr<ClickableObject>> _objects;
    std::array<std::vector<BitmapSequenceItemPtr>, 6> _instrumentPictures;
    std::vector<BitmapSequenceItemPtr> _sheetPictures;
    int _type = 0;       // the instrument type whose models the window shows
    bool _sound = false;  // the window shows the sheet of loops
    bool _roomEnabled = true;
};

}  // namespace zandrel

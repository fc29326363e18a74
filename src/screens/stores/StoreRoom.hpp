#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "screens/misc/Button.hpp"
#include "screens/misc/ClickableObject.hpp"

namespace rt {
class Container;
class DisplayObject;
}

namespace zandrel {

class ItemMenu;
class StoreWindow;
class Tutorial;

// A room the player walks into from the map: a full-screen background, the
// pieces of furniture lined up with it, and the exit on its plate in the
// bottom-right corner.
class StoreRoom {
public:
    struct Piece {
        const char* art;
        double x;  // design units from the screen's centre, times the piece's scale
        double y;
        int tag;
        bool clickable = true;
        bool background = true;  // at bgScaleFactor, else at scaleFactor
    };

    static constexpr const char* ART_PLATE = "HQBackButtonBack";
    static constexpr const char* ART_EXIT = "SongListExit";
    static constexpr double EXIT_MARGIN = 20;
    static constexpr double CORNER_MARGIN = 5;
    static constexpr double TOAST_MARGIN = 10;

    // The art of a shop's window of tiles and of its card carousel; the
    // headquarters' trunk and fridge wear the music store's and the sweet
    // shop's.
    struct ShopArt {
        const char *window, *scroll, *namePlate, *windowClose;
        const char *card, *cardClose;
    };
    static constexpr ShopArt MUSIC_SHOP{"MusicStoreSelectionBack", "MusicStoreSelectionScroll",
                                        "MusicStoreSelectionNameHolder", "MusicStoreSelectionExit",
                                        "MusicStoreItemBack", "MusicStoreItemExitBack"};
    static constexpr ShopArt SWEET_SHOP{"CandyStoreSelectionBack", "CandyStoreSelectionScroll",
                                        "CandyStoreSelectionNameHolder", "CandyStoreSelectionExit",
                                        "CandyStoreItemBack", "CandyStoreItemExitBack"};

    // A shop's window of tiles, each tile reporting its tag to `onTile`, and
    // its card carousel, whose option buttons report to `onOption`.
    struct Shop {
        Shop() = default;
        Shop(const ShopArt& art, std::function<void(int tag)> onTile,
             std::function<void(int id, int option)> onOption);

        // The card of `id` over the window, which takes no taps until the
        // card closes; then `afterClose` runs.
        void openCard(rt::Container& parent, int id, std::function<void()> afterClose = nullptr) const;
        // Both given back; the shop is empty afterwards.
        void remove();

        std::shared_ptr<StoreWindow> window;
        std::shared_ptr<ItemMenu> menu;
    };

    StoreRoom() = delete;

    // The background centred, then the pieces in order, each named by its art;
    // the clickable ones report to `onPiece` and come back active, in order.
    static std::vector<ClickableObjectPtr> furnish(rt::Container& room, const char* background,
                                                   std::span<const Piece> pieces, ClickableObject::Callback onPiece);
    // The plate and the exit button on it, active.
    static ButtonPtr addExit(rt::Container& room, const char* name, std::function<void()> onExit);
    // Puts the room on the parent with the tutorial button in its top-right
    // corner, opens the tutorial on the profile's first visit (through
    // `openTutorial`), plays the hub music and sends the arrival event.
    static void enter(rt::Container& parent, const std::shared_ptr<rt::Container>& room, Tutorial& tutorial,
                      const char* tutorialKey, const char* usageEvent, const std::function<void()>& openTutorial);
    // Toasts come in on the room's wall beside a piece: right of it below
    // the tutorial button, or left of it from the top-left corner, so that
    // they cover nothing that takes taps; `leave` puts them back.
    enum class Side { Left, Right };
    static void keepToastsBeside(const rt::DisplayObject& piece, Side side, const rt::DisplayObject& tutorialButton);
    static void leave();
};

}  // namespace zandrel

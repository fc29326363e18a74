/*
 * Assembles a walk-in store room from art and ties its window of tiles to its card carousel.
 * Furnishing and the exit button fill a room container, and entering then puts that container on
 * the parent, adds the tutorial button and starts the music. Toast placement is state held by
 * Notification, outside the room, so leaving has to reset it. A Shop owns its window and menu
 * jointly and blocks the window while a card is open.
 */
#include "screens/stores/StoreRoom.hpp"

#include "player/PlayerData.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/SoundUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/display/BitmapData.hpp"
#include "runtime/display/Container.hpp"
#include "screens/HubScreen.hpp"
#include "screens/Notification.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/Tutorial.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/stores/ItemMenu.hpp"
#include "screens/stores/StorePictures.hpp"
#include "screens/stores/StoreWindow.hpp"

namespace zandrel {

namespace {

void addPicture(rt::Container& room, const char* art, const BitmapSequenceItemPtr& picture, double x, double y) {
    auto holder = std::make_shared<rt::Container>();
    holder->name = art;
    holder->addChild(std::make_shared<PictureBitmap>(picture));
    holder->x = x;
    holder->y = y;
    holder->pointerEnabled = false;
    room.addChild(holder);
}

}  // namespace

std::vector<ClickableObjectPtr> StoreRoom::furnish(rt::Container& room, const char* background,
                                                   std::span<const Piece> pieces, ClickableObject::Callback onPiece) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double bg = g.bgScaleFactor;
    const double cx = g.fullScreenWidth / 2.0, cy = g.fullScreenHeight / 2.0;
    // Added first so that the furniture is drawn over it; among the pieces, a later one covers an
    // earlier one.
    addPicture(room, background,
               BitmapSequenceConverter::artPicture(background, bg, bg, true),
               cx, cy);
    std::vector<ClickableObjectPtr> clickable;
    for (const Piece& p : pieces) {
        // The offset grows with the same scale as the picture, which keeps background pieces lined
        // up with the room: with cx 500, x -100 and bg 2, the piece stands at 300.
        const double scale = p.background ? bg : g.scaleFactor;
        auto picture = StorePictures::drawing(p.art, scale);
        if (!p.clickable) {
            addPicture(room, p.art, picture, cx + p.x * scale, cy + p.y * scale);
            continue;
        }
        auto object = std::make_shared<ClickableObject>(picture, onPiece, p.tag);
        object->name = p.art;
        object->x = cx + p.x * scale;
        object->y = cy + p.y * scale;
        object->activate();
        room.addChild(object);
        clickable.push_back(object);
    }
    return clickable;
}

ButtonPtr StoreRoom::addExit(rt::Container& room, const char* name, std::function<void()> onExit) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double sf = g.scaleFactor;
    addPicture(room, ART_PLATE, StorePictures::drawing(ART_PLATE, sf), g.fullScreenWidth, g.fullScreenHeight);
    auto frames = BitmapSequenceConverter::artFrames(ART_EXIT, sf, sf);
    // Art with a single frame serves for both button pictures; art with no frames makes at(0)
    // throw.
    auto exit = std::make_shared<Button>(frames.at(0), frames.size() > 1 ? frames[1] : frames[0],
                                         [call = std::move(onExit)](Button&) { call(); });
    exit->name = name;
    // Half the picture's width plus the margin in from the right edge: for a screen 1000 wide, a
    // picture 80 wide and sf 1, x is 1000 - 40 - 20 = 940.
    exit->x = g.fullScreenWidth - frames[0]->bitmapData->width() / 2 - EXIT_MARGIN * sf;
    exit->y = g.fullScreenHeight - EXIT_MARGIN * sf;
    exit->activate();
    room.addChild(exit);
    return exit;
}

void StoreRoom::enter(rt::Container& parent, const std::shared_ptr<rt::Container>& room, Tutorial& tutorial,
                      const char* tutorialKey, const char* usageEvent, const std::function<void()>& openTutorial) {
    parent.addChild(room);
    const auto& button = tutorial.tutorialButton();
    room->addChild(button);
    ScreenLayout::putInCorner(*button, Anchor::TopRight, CORNER_MARGIN);
    button->activate();
    // Called without a test for empty, so openTutorial must hold a function whenever a first visit
    // is possible.
    if (PlayerData::instance().isTutorialFirstTime(tutorialKey)) openTutorial();
    SoundUtil::playBGM(HubScreen::BGM_HUB);
    rt::Analytics::event(usageEvent);
}

void StoreRoom::keepToastsBeside(const rt::DisplayObject& piece, Side side, const rt::DisplayObject& tutorialButton) {
    const GlobalUtil& g = GlobalUtil::instance();
    const double m = TOAST_MARGIN * g.scaleFactor;
    const rt::Rect b = piece.getBounds(nullptr);
    // With sf 1, a piece ending at 300 and a button ending at 60 give the place 310, 70. On the
    // left side the button plays no part, and a piece starting at 700 gives 10, 10 and 690.
    if (side == Side::Right)
        Notification::setPlace(Notification::Place{b.right() + m, tutorialButton.getBounds(nullptr).bottom() + m});
    else
        Notification::setPlace(Notification::Place{m, m, b.x - m});
}

void StoreRoom::leave() { Notification::setPlace(std::nullopt); }

// The window gets the same tile art that StorePictures measures its fitted pictures against, so
// the two must change together or the pictures no longer match their tiles.
StoreRoom::Shop::Shop(const ShopArt& art, std::function<void(int tag)> onTile,
                      std::function<void(int id, int option)> onOption)
    : window(std::make_shared<StoreWindow>(art.window, art.scroll, StorePictures::ART_TILE, art.namePlate,
                                           art.windowClose, std::move(onTile))),
      menu(std::make_shared<ItemMenu>(art.card, "MusicStoreItemButton", art.cardClose, std::move(onOption))) {}

// Uses window and menu unchecked, so it must not be called on a default-constructed or removed
// Shop.
void StoreRoom::Shop::openCard(rt::Container& parent, int id, std::function<void()> afterClose) const {
    window->disableAll();
    // The menu's callback holds the window weakly, so a card left open does not keep a released
    // window alive. The window takes taps again before afterClose runs, and afterClose runs even
    // if the window is gone.
    menu->show(parent, id, [held = std::weak_ptr(window), afterClose = std::move(afterClose)] {
        if (auto shown = held.lock()) shown->enableAll();
        if (afterClose) afterClose();
    });
}

void StoreRoom::Shop::remove() { ScreenLayout::release(window, menu); }

}  // namespace zandrel

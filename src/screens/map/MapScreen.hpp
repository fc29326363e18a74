#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "runtime/display/EventDispatcher.hpp"
#include "runtime/event/Connection.hpp"
#include "runtime/geom/Rect.hpp"
#include "screens/HubScreen.hpp"
#include "screens/SharedText.hpp"
#include "screens/TutorialPages.hpp"

namespace zandrel {

class AssignmentUI;
class Button;
class ClickableObject;
class MapMenuPopUp;
class MuteToggle;
class PanningUtil;
class RankingDisplay;
class TextDisplay;
class Tutorial;

// The town map, the hub of the game: a map larger than the screen that pans
// under a drag and zooms under a pinch, with the places to go to, and over it
// the status bar with cash, fame, the menu, the music switch and, for a
// logged-in player, the assignment board. Arriving after a login or a gig
// (data true) the day is announced.
class MapScreen : public HubScreen {
public:
    static constexpr struct {
        const char *qztour, *day, *mustlog;
    } TEXT{.qztour = "vtStr081", .day = "vtStr123", .mustlog = "vtStr562"};

    static constexpr struct {
        const char *map, *padlock, *star, *bar, *menuButton;
    } ART{.map = "MapBack", .padlock = "Padlock", .star = "NetworkStar",  // frame 1 filled, frame 2 empty
          .bar = "NetworkFilterBack", .menuButton = "MapMenuButton"};
    static constexpr TutorialPages TUTORIAL{"TutorialScreenMap", "map"};
    static constexpr const char* USAGE_EVENT = "mapScreen";

    // The map and its places are rasterised this much larger than the
    // interface, so that zooming in to scale 1 never enlarges a bitmap.
    static constexpr double MAX_ZOOM = 1.25;
    // Summed squared pan steps (screen pixels) beyond which a press is a drag.
    static constexpr double DRAG_THRESHOLD = 100;

    // What a place leads to.
    enum class Target { Venue, Studio, Production, Training, Network, HQ, Bank, CandyStore, MusicStore };

    struct Place {
        const char* art;
        double x;          // design units from the map art's registration point
        double y;
        int fame;          // needed to enter; 0: always open
        Target target;
        int area;          // the venue id set before the song list opens; -1: none
        bool achievement;  // the arena: tapping it earns its achievement
    };

    // In drawing order: a later place lies above an earlier one.
    static constexpr std::array<Place, 16> PLACES = {{
        {"MapColiseum", -164.9, -356.45, 4, Target::Venue, 6, false},
        {"MapProduction", -603.4, -369.4, 0, Target::Production, -1, false},
        {"MapTrainingCenter", -367.95, -262.65, 0, Target::Training, -1, false},
        {"MapStudio", -487.35, -208.5, 0, Target::Studio, 9, false},
        {"MapArena", 292.3, -191.4, 5, Target::Venue, 7, true},
        {"MapParkStage", -167.9, -59.1, 1, Target::Venue, 3, false},
        {"MapNetwork", -733.15, -119.8, 0, Target::Network, 8, false},
        {"MapTheatre", -577.7, 42.25, 3, Target::Venue, 5, false},
        {"MapDiner", 109.4, 32.75, 0, Target::Venue, 0, false},
        {"MapHQ", -28.6, 70.55, 0, Target::HQ, -1, false},
        {"MapBank", 215.9, 185.6, 0, Target::Bank, -1, false},
        {"MapSweetShop", -174.4, 180.95, 0, Target::CandyStore, -1, false},
        {"MapBistro", -10.65, 271.9, 1, Target::Venue, 2, false},
        {"MapMall", -476.9, 308.3, 2, Target::Venue, 4, false},
        {"MapMusicStore", -192, 386.3, 0, Target::MusicStore, -1, false},
        {"MapCafe", 162.85, 383.15, 0, Target::Venue, 1, false},
    }};
    static constexpr size_t HQ_PLACE = 9;
    static constexpr size_t FIRST_JOB_PLACES = 10;  // the second build job's share

    // The screen a place opens.
    static IScreenPtr screenFor(Target target);
    // The status bar's cash, in the current language: the label, a space
    // (none after a full-width colon, which carries its own) and the amount.
    static std::string cashLine(int64_t cash);
    // Whether a place is open at a fame.
    static bool isOpen(const Place& place, double fame) { return place.fame == 0 || fame >= place.fame; }
    // Keeps a view of `content` (the map's bounds in its own coordinates)
    // covering a W x H screen, at no scale above 1 unless covering needs it.
    static void validateMapDisplay(rt::DisplayObject& map, const rt::Rect& content, double screenWidth,
                                   double screenHeight);
    // The status bar's scale: the screen width over the design width.
    static double hudScale();

    MapScreen();
    ~MapScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // For inspection.
    const std::shared_ptr<rt::Container>& root() const { return _root; }
    const std::shared_ptr<rt::Container>& mapContainer() const { return _map; }
    const std::vector<std::shared_ptr<ClickableObject>>& places() const { return _places; }
    const std::shared_ptr<rt::Container>& hud() const { return _hud; }
    const std::shared_ptr<AssignmentUI>& assignmentBoard() const { return _assignments; }
    const std::shared_ptr<MapMenuPopUp>& menu() const { return _menu; }
    const std::shared_ptr<Button>& menuButton() const { return _menuButton; }
    const std::shared_ptr<MuteToggle>& muteToggle() const { return _mute; }
    const std::shared_ptr<Tutorial>& tutorial() const { return _tutorial; }
    // The padlocks and lock stars of a place (empty when it is open).
    int lockStars(size_t place) const;
    bool hasPadlock(size_t place) const;
    // The tag under a locked place's stars (null when it is open).
    std::shared_ptr<rt::Shape> lockTag(size_t place) const;
    bool showsDay() const { return _showDay; }
    bool inputEnabled() const { return _enabled; }

private:
    struct Lock {
        std::shared_ptr<rt::DisplayObject> padlock;
        std::vector<std::shared_ptr<rt::DisplayObject>> stars;
        std::shared_ptr<rt::Shape> tag;
    };

    void addMapArt();
    void addObjects(size_t from, size_t to);
    std::shared_ptr<rt::Shape> addLockTag(const Lock& lock);
    void finishBuild();
    void createHUD();
    void startDayBanner();
    void onPlace(ClickableObject& place);
    void onPress(rt::Event& e);
    void onMove(rt::Event& e);
    void onRelease(rt::Event& e);
    void onStep(double dx, double dy);
    void onZoom(rt::Event& e);
    void clampView();
    void enableAll();
    void disableAll();
    void onTutorialButton();

    bool _showDay = false;
    bool _enabled = true;
    double _fame = 0;
    double _travel = 0;
    rt::Rect _content;
    std::shared_ptr<rt::Container> _root;
    std::shared_ptr<rt::Container> _map;
    std::shared_ptr<rt::Container> _hud;
    std::vector<std::shared_ptr<ClickableObject>> _places;
    std::vector<Lock> _locks;
    BitmapSequenceItemPtr _padlockPicture;
    BitmapSequenceItemPtr _lockStarPicture;
    std::unique_ptr<PanningUtil> _panning;
    std::shared_ptr<Button> _menuButton;
    std::shared_ptr<RankingDisplay> _stars;
    std::shared_ptr<MuteToggle> _mute;
    std::shared_ptr<AssignmentUI> _assignments;
    std::shared_ptr<Tutorial> _tutorial;
    std::shared_ptr<MapMenuPopUp> _menu;
    std::vector<std::shared_ptr<TextDisplay>> _banner;
    rt::Container* _parent = nullptr;
    rt::Connection _press;
    rt::Connection _zoom;
    rt::Connection _move;
    rt::Connection _release;
};

}  // namespace zandrel

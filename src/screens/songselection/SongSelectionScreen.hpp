#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayFwd.hpp"
#include "screens/HubScreen.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/ScreenRequests.hpp"
#include <nlohmann/json.hpp>

#include "screens/SharedText.hpp"
#include "screens/TutorialPages.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/ToggleObject.hpp"
#include "screens/songselection/SongSelection.hpp"

namespace zandrel {

class ScrollDrag;
class ScrollingUtil;
class SoundData;
class Tutorial;

// The song list: at a venue the franchise songs on offer and the player's own
// songs, with the cash and the venue's cost, to perform as a paid gig or to
// practise; in the studio the own songs, to add, edit, delete, publish or
// practise.
class SongSelectionScreen : public HubScreen {
public:
    // The texts it shows, by their localisation ids: the difficulty label and
    // the filters; deleting and publishing a song; the studio, named when the
    // mixer cannot be opened.
    static constexpr struct {
        const char *difficulty, *showAll, *tallimo, *created;
        const char *deleteSong, *publish, *already, *publishing, *pubSuccess, *pubFailure, *studio;
    } TEXT{.difficulty = "vtStr132", .showAll = "vtStr453", .tallimo = "vtStr078", .created = "vtStr114",
           .deleteSong = "vtStr034", .publish = "vtStr390", .already = "vtStr465", .publishing = "vtStr392",
           .pubSuccess = "vtStr572", .pubFailure = "vtStr468", .studio = "vtStr598"};

    // Its art: the bars, a row of the list, and the bar's buttons (each named
    // after its art).
    static constexpr struct {
        const char *menuBack, *filterBack, *filter, *row, *rowChosen, *star;
        const char *exit, *perform, *practice, *add, *edit, *upload, *deleteSong;
    } ART{.menuBack = "SongListMenuBack", .filterBack = "NetworkFilterBack", .filter = "NetworkFilterButton",
          .row = "SongListNameHolder", .rowChosen = "SongListNamePressed", .star = "NetworkStar",
          .exit = "SongListExit", .perform = "SongListPerform", .practice = "SongListPractice", .add = "SongListAdd",
          .edit = "SongListEdit", .upload = "SongListUpload", .deleteSong = "SongListDelete"};
    static constexpr TutorialPages TUTORIAL{"TutorialScreenSongSelectMixer", "songSelectMix"};
    static constexpr const char* USAGE_EVENT = "songSelectionScreen";

    static constexpr struct {
        const char *background, *dim, *list, *listClip, *menu, *filters, *cash, *cost;
    } NAME{.background = "background", .dim = "dim", .list = "list", .listClip = "listClip", .menu = "menu",
           .filters = "filters", .cash = "cash", .cost = "cost"};

    // The cash and cost lines, one under the other beside the buttons; shrunk
    // together where two lines of this size do not fit the bottom bar.
    static constexpr double TEXT_SIZE = 40;
    static constexpr double LINES_SHARE = 0.9;  // of the bar's height the two lines may fill
    static constexpr double ROW_GAP = 20;
    static constexpr double STUDIO_TOP = 50;
    static constexpr double VENUE_TOP_GAP = 10;
    static constexpr double BUTTON_MARGIN = 14;
    static constexpr double CORNER_MARGIN = 5;
    static constexpr double START_DELAY = 1;
    // A toast's gap to the rows and the narrowest it may be beside them; design units.
    static constexpr double TOAST_MARGIN = 10;
    static constexpr double TOAST_MIN_WIDTH = 160;
    static constexpr double STAR_SCALE = 0.3;
    static constexpr double LABEL_SIZE = 20;

    enum Tag { EXIT = 1, PERFORM, PRACTICE, ADD, EDIT, UPLOAD, DELETE, FILTER_ALL, FILTER_TALLIMO, FILTER_CREATED };

    SongSelectionScreen();
    ~SongSelectionScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // Twice the notes per second: 2000 n / L, truncated; 0 without a length.
    static int calculateDifficulty(int64_t notes, int64_t lengthMs);
    static int franchiseDifficulty(const SoundData& song);
    // Notes of all placed loops over the distinct instrument types among them.
    static int ownDifficulty(const nlohmann::ordered_json& record);
    // The request for a listed song (a franchise sound id below 0, an own
    // song's id otherwise), checked as the performance screen will read it.
    // Throws SongRecordError or ScreenRequestError for a song that cannot be
    // played; nothing is changed either way.
    static ScreenData buildRequest(int selection, PerformanceRequest::Mode mode, bool isVenue);
    // A gig's start: the venue's cost paid, the achievement of playing a
    // franchise song (selection below 0) or an own one, and the assignments
    // of the venue and of a performance, in one save. False, with nothing
    // changed, when the cash does not cover the cost or the profile cannot be written.
    static bool payForGig(int selection, int64_t cost);

    // The name of a song's row: "song" and its id.
    static std::string rowName(int id);

    // For inspection; null before init and after remove.
    const std::shared_ptr<rt::Container>& root() const { return _main; }
    const std::vector<SongSelectionPtr>& rows() const { return _rows; }
    // The button of a tag, or null where the mode has none.
    ButtonPtr button(Tag tag) const;
    ToggleObjectPtr filterToggle(Tag tag) const;
    const std::string& filter() const { return _filter; }
    std::optional<int> selection() const { return _selection; }
    bool venueMode() const { return _venue; }
    bool inputEnabled() const { return _enabled; }
    double listOffset() const { return _offset; }
    double scrollLimit() const { return _limit; }
    const std::shared_ptr<rt::TextField>& cashField() const { return _cashField; }
    const std::shared_ptr<Tutorial>& tutorial() const { return _tutorial; }

private:
    struct Action {
        Tag tag;
        ButtonPtr button;
    };

    void buildMenu(double s);
    void buildFilters(double s);
    void refreshList();
    void selectSong(int id);
    void onButton(int tag);
    void onFilter(int tag);
    void actualStart();
    void keepToastsClear();
    void perform();
    // The request for the chosen song, or nothing once the reason is shown.
    std::optional<ScreenData> requestOrNotice(PerformanceRequest::Mode mode);
    void practice();
    void openMixer(const ScreenData& data, const char* action);
    void deleteSong();
    void uploadSong();
    void onPublish(int id, unsigned status, const std::optional<std::string>& text);
    void showNotice(const DisplayableText& text);
    void setOffset(double offset);
    void disableAll();
    void enableAll();

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<rt::Container> _back;   // the background, the dimming and the list
    std::shared_ptr<rt::Container> _list;
    std::shared_ptr<rt::Container> _menu;   // the bottom bar
    std::shared_ptr<rt::Container> _filters;  // the top bar, venue mode
    std::shared_ptr<rt::DisplayObject> _dim;
    rt::Container* _parent = nullptr;
    std::vector<Action> _actions;
    std::vector<ToggleObjectPtr> _toggles;
    std::vector<SongSelectionPtr> _rows;
    std::shared_ptr<rt::TextField> _cashField, _costField;
    std::shared_ptr<Tutorial> _tutorial;
    std::unique_ptr<ScrollingUtil> _scroll;
    std::unique_ptr<ScrollDrag> _drag;
    std::vector<BitmapSequenceItemPtr> _rowArt, _rowChosenArt;
    BitmapSequenceItemPtr _labelWhite, _labelBlack, _star;
    std::string _filter = "all";
    std::optional<int> _selection;
    bool _venue = false;
    bool _enabled = false;
    double _scale = 1;
    double _offset = 0;
    double _limit = 0;
    // Where the list and the bars rest once the entrance is over.
    struct {
        double listX = 0, listTop = 0, listBottom = 0, menuY = 0, filtersY = 0;  // listBottom: the bottom bar's top
    } _rest;
};

}  // namespace zandrel

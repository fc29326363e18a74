#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/geom/Rect.hpp"
#include "screens/HubScreen.hpp"
#include "screens/SharedText.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/ToggleObject.hpp"
#include "screens/network/NetworkSelection.hpp"
#include "server/ServerReply.hpp"

namespace rt {
class Container;
}

namespace zandrel {

class ScrollDrag;
class ScrollingUtil;

// The browser of published songs for a logged-in player: the newest, the
// top-rated and the Tallimo band's songs, fetched page by page as the list is
// dragged to its end; the chosen one is downloaded and played on the gig screen.
class NetworkSelectionScreen : public HubScreen {
public:
    static constexpr struct {
        const char *acquiring, *tallimo, *downloading, *newest, *downfailure, *corrupt, *top;
    } TEXT{.acquiring = "vtStr022", .tallimo = "vtStr078", .downloading = "vtStr140", .newest = "vtStr327",
           .downfailure = "vtStr464", .corrupt = "vtStr503", .top = "vtStr515"};
    static constexpr const char* TALLIMO_AUTHOR = "Tallimo Band";

    static constexpr struct {
        const char *back, *menuBack, *perform, *exit, *filterBack, *filter, *plate, *platePressed, *star;
    } ART{.back = "NetworkSelectionBack", .menuBack = "SongListMenuBack", .perform = "SongListPerform",
          .exit = "SongListExit", .filterBack = "NetworkFilterBack", .filter = "NetworkFilterButton",
          .plate = "SongListNameHolder", .platePressed = "SongListNamePressed", .star = "NetworkStar"};
    static constexpr const char* USAGE_EVENT = "networkSelectionScreen";

    static constexpr struct {
        const char *background, *list, *menu, *filters;
    } NAME{.background = "background", .list = "list", .menu = "menu", .filters = "filters"};

    static constexpr double ROW_GAP = 20;
    static constexpr double BUTTON_MARGIN = 14;
    static constexpr double STAR_SCALE = 0.5;
    static constexpr double TOAST_MARGIN = 10;

    enum Tag { EXIT = 1, PERFORM, FILTER_NEW, FILTER_RATING, FILTER_TALLIMO };

    NetworkSelectionScreen();
    ~NetworkSelectionScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    // The gig screen's request for a downloaded song of the list `filter`:
    // a Tallimo band's song from the local catalogue, any other from its
    // chart. Throws SongRecordError (or ScreenRequestError) for a chart that
    // cannot be read or played.
    static ScreenData buildRequest(const std::string& filter, int songId, const std::string& name,
                                   const SongInfoReply& info);
    // The placed loops of a chart text as the server hands it back.
    static nlohmann::json decodeChart(const std::string& dataStr);
    // The row title of an entry: a Tallimo band's song's own title, else the name as sent.
    static std::string titleOf(const std::string& filter, const PublishedSongEntry& entry);

    // For inspection; null before init and after remove.
    const std::shared_ptr<rt::Container>& root() const { return _main; }
    const std::vector<NetworkSelectionPtr>& rows() const { return _rows; }
    int rowsShown() const { return _shown; }
    ButtonPtr button(Tag tag) const;
    ToggleObjectPtr filterToggle(Tag tag) const;
    const std::vector<ToggleObjectPtr>& toggles() const { return _toggles; }
    const std::string& filter() const { return _filter; }
    int page() const { return _page; }
    bool endOfList() const { return _end; }
    int selectedId() const { return _selectedId; }
    bool inputEnabled() const { return _enabled; }
    double listOffset() const { return _offset; }
    double scrollBound() const { return _bound; }

private:
    // Adds a bar's art to the screen in `bar`, centred across it; the art's bounds in the bar.
    rt::Rect addBar(rt::Container& bar, const char* name, const char* art);
    void buildMenu();
    void buildFilters();
    void keepToastsClear();
    void onButton(int tag);
    void chooseFilter(int tag);
    void clearSelection();
    void requestPage(const std::string& filter, int page);
    void onPage(unsigned status, const std::optional<std::string>& text);
    void populateSelectionList(const std::vector<PublishedSongEntry>& songs);
    void onSelect(NetworkSelection& row);
    void perform();
    void onSongInfo(unsigned status, const std::optional<std::string>& text);
    void showNotice(const char* id);
    void onStep(double step);
    void disableAll();
    void enableAll();

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<rt::Container> _back;  // the touch layer: background, dimming and list
    std::shared_ptr<rt::Container> _list;
    rt::Container* _parent = nullptr;
    std::vector<std::pair<Tag, ButtonPtr>> _buttons;
    std::vector<ToggleObjectPtr> _toggles;
    std::vector<NetworkSelectionPtr> _rows;
    std::vector<BitmapSequenceItemPtr> _plates, _pressedPlates;
    BitmapSequenceItemPtr _litStar, _unlitStar;
    std::unique_ptr<ScrollingUtil> _scroll;
    std::unique_ptr<ScrollDrag> _drag;
    std::string _filter = "new";
    std::string _selectedName;
    int _page = 1;
    int _shown = 0;
    int _selectedId = 0;
    bool _end = false;
    bool _enabled = false;
    double _scale = 1;
    double _offset = 0;
    double _bound = 0;
    double _topBar = 0;
    double _rowHeight = 0;
};

}  // namespace zandrel

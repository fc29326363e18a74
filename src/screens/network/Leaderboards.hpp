#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/SharedText.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/network/LeaderboardItem.hpp"
#include "server/ServerReply.hpp"

namespace rt {
class TextField;
}

namespace zandrel {

class ScrollDrag;
class ScrollingUtil;

// The pop-up with a song's best scores: asked of the server at every
// opening, listed highest first in a scrolling window. Its rows and scroll
// position stay between openings.
class Leaderboards {
public:
    static constexpr struct {
        const char *leaderboards, *retrieving, *retsuccess, *error;
    } TEXT{.leaderboards = "vtStr272", .retrieving = "vtStr415", .retsuccess = "vtStr271", .error = "vtStr030"};
    static constexpr const char* ART_BACK = "LeaderboardBack";
    static constexpr const char* ART_EXIT = "LeaderboardExit";
    static constexpr const char* ART_ROW = "LeaderboardItem";
    static constexpr const char* NAME_PANEL = "leaderboards";
    static constexpr const char* NAME_CLOSE = "leaderboardClose";

    // The list window, design units from the pop-up's centre.
    static constexpr double WINDOW_LEFT = -345;
    static constexpr double WINDOW_TOP = -200;
    static constexpr double WINDOW_WIDTH = 680;
    static constexpr double WINDOW_HEIGHT = 450;

    Leaderboards();
    ~Leaderboards();
    Leaderboards(const Leaderboards&) = delete;
    Leaderboards& operator=(const Leaderboards&) = delete;

    void show(rt::Container& parent, std::function<void()> onClose, int songId);
    // Fills the rows from entries (highest score first).
    void populate(std::vector<LeaderboardEntry> entries);
    void remove();

    bool isOpen() const { return _open; }
    const std::shared_ptr<rt::Container>& main() const { return _main; }
    const std::shared_ptr<rt::TextField>& statusLine() const { return _status; }
    // The rows in the window, top to bottom.
    std::vector<LeaderboardItemPtr> shownRows() const;
    double scrollPosition() const { return _position; }
    double scrollBound() const { return _bound; }

private:
    void onReply(unsigned status, const std::optional<std::string>& text);
    void setStatus(const char* id);
    void close();
    void setPosition(double position);

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<rt::Container> _area;    // takes the presses over the window
    std::shared_ptr<rt::Container> _window;  // clips the rows
    std::shared_ptr<rt::TextField> _status;
    ClickableObjectPtr _close;
    BitmapSequenceItemPtr _rowBack;
    std::vector<LeaderboardItemPtr> _rows;
    std::unique_ptr<ScrollingUtil> _scroll;
    std::unique_ptr<ScrollDrag> _drag;
    rt::Container* _parent = nullptr;
    std::function<void()> _onClose;
    // Replies of requests sent before remove find it false.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    int _shown = 0;
    bool _open = false;
    double _position = 0;
    double _bound = 0;
    double _fit = 1;  // the open pop-up's scale: 1, or less to keep a margin on a short screen
};

}  // namespace zandrel

#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/TutorialPages.hpp"
#include "screens/misc/ClickableObject.hpp"

namespace zandrel {

class PictureBitmap;

// The picture-book help of a host screen. The host puts the tutorial button
// in a corner of its display parent; the button, or the host's first visit in
// a profile, opens a panel over the dimmed screen that shows the pages of the
// host's page clip one at a time, with arrows, a page counter and a close
// button. Each page is laid with its texts in the current language and
// rendered once, when first visited; the pages stay cached until remove.
//
// Host protocol: make the Tutorial while the screen is built; when shown, put
// tutorialButton() 5 x scaleFactor from the corner's edges, add it to the
// display parent and, when PlayerData::isTutorialFirstTime(key) answers true,
// switch the host's input off and call showTutorial with its input-on
// operation (attach does all of this); the host's handler of the button
// does the same. The host's
// input-off deactivates the button and its input-on activates it again; its
// remove calls remove.
class Tutorial {
public:
    using ButtonHandler = std::function<void(ClickableObject&)>;
    using CloseCallback = std::function<void()>;

    // The pieces: the tutorial button, and the panel with the page, the
    // counter and the buttons, placed from the first page's size.
    static constexpr PanelPiece BUTTON{"tutorialButton", "TutorialButton"};
    static constexpr const char* NAME_PANEL = "tutorialPanel";
    static constexpr const char* NAME_PAGE = "tutorialPage";
    static constexpr const char* NAME_COUNTER = "tutorialCounter";
    static constexpr PanelPiece EXIT_BUTTON{"tutorialExit", "TutorialExit"};
    static constexpr PanelPiece LEFT_ARROW{"tutorialLeft", "TutorialLeft"};
    static constexpr PanelPiece RIGHT_ARROW{"tutorialRight", "TutorialRight"};

    static constexpr double OPEN_SECONDS = 0.4;
    static constexpr double TURN_SECONDS = 0.25;

    // pageClip: the art of the pages, one frame a page; onButton: called with
    // the tutorial button when the player clicks it. Renders only the button.
    Tutorial(std::string pageClip, ButtonHandler onButton);
    ~Tutorial();
    Tutorial(const Tutorial&) = delete;
    Tutorial& operator=(const Tutorial&) = delete;

    // The host places it and adds it to its display parent; the first
    // container it is in becomes the parent of the dimmer and the panel.
    const ClickableObjectPtr& tutorialButton() const { return _button; }

    // Opens the panel at page 1. closeCallback is required and called once,
    // after the panel has closed. Ignored unless the panel is closed.
    void showTutorial(CloseCallback closeCallback);

    // The host's part when it is shown: the button into `parent`, `margin`
    // design units inside `corner`, and, when the profile says the player has
    // not seen these pages, the host's input off and the panel open until it
    // closes and inputOn runs.
    void attach(rt::Container& parent, Anchor corner, double margin, const TutorialPages& pages,
                const std::function<void()>& inputOff, CloseCallback inputOn);

    // Frees the button and, once built, the panel, its pages and its buttons.
    void remove();

    // What the panel shows (0 pages and page 0 before the first opening).
    int pageCount() const { return _pageCount; }
    int currentPage() const { return _page; }
    int renderedPages() const { return static_cast<int>(_cache.size()); }
    bool isOpen() const { return _state == State::Opening || _state == State::Open; }
    // Null before the first opening.
    const std::shared_ptr<rt::Container>& panel() const { return _panel; }
    // Page `page` (from 0) as it is rendered: a new object of the clip at
    // that frame with the page's texts laid on, in the clip's units. The
    // texts stay on it until the next page is composed or rendered.
    std::shared_ptr<rt::Clip> composePage(int page);

private:
    enum class State { Closed, Opening, Open, Closing, Removed };
    enum Tag { EXIT = 1, LEFT, RIGHT };

    void captureHost();
    void buildPanel();
    void setPage(int page, bool fromLeft);
    // The page's picture: a new object of the clip at that frame with its
    // texts laid on, rendered at the interface scale.
    BitmapSequenceItemPtr renderPage(int page);
    void setText(rt::Clip& clip, int pageNumber);
    void turn(int step);
    void close();
    void onPanelButton(ClickableObject& button);

    std::string _clipName;
    ButtonHandler _onButton;
    ClickableObjectPtr _button;
    std::weak_ptr<rt::Container> _host;
    CloseCallback _close;
    State _state = State::Closed;

    std::shared_ptr<rt::Container> _panel;
    std::shared_ptr<rt::Container> _picture;  // moved in page turns; the page hangs on its origin
    std::shared_ptr<PictureBitmap> _pageBitmap;
    ClickableObjectPtr _exit;
    ClickableObjectPtr _left;
    ClickableObjectPtr _right;
    std::shared_ptr<rt::TextField> _counter;
    double _pageWidth = 0;
    double _pageHeight = 0;

    int _pageCount = 0;
    int _page = 0;
    std::vector<BitmapSequenceItemPtr> _cache;
    // Five fields of size 23 and one of size 15, moved from page to page.
    std::array<std::shared_ptr<rt::TextField>, 6> _fields;
};

}  // namespace zandrel

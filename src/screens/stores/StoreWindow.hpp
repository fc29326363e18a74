#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/PressTravel.hpp"
#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/stores/StoreSelection.hpp"

namespace zandrel {

class ClickableObject;
class PictureBitmap;
class ScrollBar;
class ScrollingUtil;

// The framed pop-up of a store: a vertically scrolling grid of tiles, one per
// catalogue entry, a scroll indicator and a close button. A tap on an active
// tile reports its tag; the window knows nothing of what the tiles stand for.
class StoreWindow : public rt::Container {
public:
    using SelectionCallback = std::function<void(int tag)>;
    using CloseCallback = std::function<void()>;

    static constexpr double OPEN_SECONDS = 0.5;
    static constexpr double ROW_PITCH = 1.1;  // rows are this many tile heights apart

    static constexpr const char* NAME_CLOSE = "storeWindowClose";
    static constexpr const char* NAME_VIEWPORT = "storeWindowViewport";
    static constexpr const char* NAME_TOUCH = "storeWindowTouch";
    // The part of the name plate's art that a name must stay on.
    static constexpr const char* NAME_LABEL = "label";

    // Art names; every picture at scaleFactor, the window centred on the screen.
    StoreWindow(const std::string& background, const std::string& scrollClip, const std::string& tileBackground,
                const std::string& namePlate, const std::string& closeArt, SelectionCallback onSelect);
    ~StoreWindow() override;

    void addItem(const BitmapSequenceItemPtr& picture, const DisplayableText& name, bool activate = true, int tag = 0);
    void clearWindow();
    void show(rt::Container& parent, CloseCallback onClose);
    void enableAll();
    void disableAll();
    void remove();

    // For inspection.
    double scrollOffset() const { return _offset; }
    double scrollMaximum() const { return _scrollMax; }
    int shownTiles() const { return _next; }
    const std::vector<StoreSelectionPtr>& tiles() const { return _tiles; }
    const std::shared_ptr<ScrollBar>& scrollBar() const { return _scrollBar; }
    const std::shared_ptr<ClickableObject>& closeButton() const { return _close; }
    double viewportWidth() const { return _viewWidth; }
    double viewportHeight() const { return _viewHeight; }
    bool isOpen() const { return static_cast<bool>(_onClose); }

private:
    void onPress(rt::Event& e);
    void onScroll(double step);
    void setOffset(double offset);
    void onCloseButton();

    std::shared_ptr<rt::Container> _touch;
    std::shared_ptr<rt::Container> _viewport;
    std::shared_ptr<ScrollBar> _scrollBar;
    std::shared_ptr<ClickableObject> _close;
    BitmapSequenceItemPtr _tileBackground;
    BitmapSequenceItemPtr _namePlate;
    rt::Rect _nameLabel;  // on the plate, about its registration point
    std::vector<StoreSelectionPtr> _tiles;
    std::unique_ptr<ScrollingUtil> _follower;
    PressTravel _travel;
    SelectionCallback _onSelect;
    CloseCallback _onClose;
    int _next = 0;
    double _offset = 0;
    double _scrollMax = 0;
    double _viewWidth = 0;
    double _viewHeight = 0;
    bool _enabled = true;
    rt::Connection _pressListener;
    rt::Connection _moveListener;
    rt::Connection _releaseListener;
};

}  // namespace zandrel

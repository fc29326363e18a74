#pragma once

#include <functional>
#include <memory>

#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "screens/ScreenLayout.hpp"

namespace zandrel {

class ClickableObject;
class PopUpButton;
class TextDisplay;

// The amount picker: less and more arrows around a count, the total it comes
// to, OK and Back. Buying, the count stops where one more unit would pass the
// allowable amount; selling, at the owned count. OK is on exactly when the
// count is at least 1.
class ItemCountPopUp {
public:
    using OkCallback = std::function<void(int count)>;
    using BackCallback = std::function<void()>;

    // The panel with its title, the arrows either side of the count and the
    // buttons under it; places in shares of the panel's size from its centre.
    static constexpr PanelPiece PANEL{.name = "countPopUp", .art = "MapPopUpBG", .text = "vtStr447"};
    static constexpr PanelPiece LESS_ARROW{
        .name = "countLess", .art = "ItemSelectionLeftArraw", .x = -0.2, .y = -0.15, .offset = PanelOffset::Shares};
    static constexpr PanelPiece MORE_ARROW{
        .name = "countMore", .art = "ItemSelectionRightArrow", .x = 0.2, .y = -0.15, .offset = PanelOffset::Shares};
    static constexpr PanelPiece OK_BUTTON{.name = "countOk", .art = "MapPopUpButton", .x = -0.15, .y = 0.3,
                                          .text = "vtStr339", .offset = PanelOffset::Shares};
    static constexpr PanelPiece BACK_BUTTON{.name = "countBack", .art = "MapPopUpButton", .x = 0.15, .y = 0.3,
                                            .text = "vtStr042", .offset = PanelOffset::Shares};
    static constexpr const char* LOC_TOTAL = "vtStr518";
    static constexpr double GROW_SECONDS = 0.6;
    static constexpr double SLIDE_SECONDS = 0.4;

    ItemCountPopUp();
    ~ItemCountPopUp();
    ItemCountPopUp(const ItemCountPopUp&) = delete;
    ItemCountPopUp& operator=(const ItemCountPopUp&) = delete;

    void show(rt::Container& parent, int unitValue, OkCallback onOk, BackCallback onBack, int allowableAmount,
              bool buying = true, int maximumCount = 0);
    void remove();

    // For inspection.
    int count() const { return _count; }
    const std::shared_ptr<rt::Container>& panel() const { return _main; }
    const std::shared_ptr<ClickableObject>& lessButton() const { return _less; }
    const std::shared_ptr<ClickableObject>& moreButton() const { return _more; }
    const std::shared_ptr<PopUpButton>& okButton() const { return _ok; }
    const std::shared_ptr<PopUpButton>& backButton() const { return _back; }
    const std::shared_ptr<rt::TextField>& countText() const { return _countText; }
    const std::shared_ptr<rt::TextField>& totalText() const { return _totalText; }

private:
    void onLess();
    void onMore();
    void onOk();
    void onBack();
    void writeTexts();
    void hide(bool toLeft);

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<ClickableObject> _less;
    std::shared_ptr<ClickableObject> _more;
    std::shared_ptr<PopUpButton> _ok;
    std::shared_ptr<PopUpButton> _back;
    std::shared_ptr<rt::TextField> _countText;
    std::shared_ptr<rt::TextField> _totalText;
    OkCallback _onOk;
    BackCallback _onBack;
    int _count = 0;
    int _unitValue = 0;
    int _allowable = 0;
    int _maximum = 0;
    bool _buying = true;
    double _width = 0;
    double _height = 0;
};

}  // namespace zandrel

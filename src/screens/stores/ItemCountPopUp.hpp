#pragma once

#include <functional>
#include <memory>

#include "runtime/display/Container.hpp"

namespace rt {
class TextField;
}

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

    static constexpr const char* LOC_SELAMT = "vtStr447";
    static constexpr const char* LOC_OK = "vtStr339";
    static constexpr const char* LOC_BACK = "vtStr042";
    static constexpr const char* LOC_TOTAL = "vtStr518";
    static constexpr const char* ART_BACKGROUND = "MapPopUpBG";
    static constexpr const char* ART_BUTTON = "MapPopUpButton";
    static constexpr const char* ART_LESS = "ItemSelectionLeftArraw";
    static constexpr const char* ART_MORE = "ItemSelectionRightArrow";
    static constexpr double GROW_SECONDS = 0.6;
    static constexpr double SLIDE_SECONDS = 0.4;

    static constexpr const char* NAME_PANEL = "countPopUp";
    static constexpr const char* NAME_LESS = "countLess";
    static constexpr const char* NAME_MORE = "countMore";
    static constexpr const char* NAME_OK = "countOk";
    static constexpr const char* NAME_BACK = "countBack";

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

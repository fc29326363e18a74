#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>

#include "quorvengine/DisplayableText.hpp"
#include "quorvengine/utils/ProcessWide.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/PopUpButton.hpp"

namespace zandrel {

class PictureBitmap;

// The one modal message box, over the shared dimmer: a message with OK, a
// question with Yes and No, or a waiting message without buttons that its
// caller closes. A show while it is open or closing replaces what it shows
// and grows it again; there is never more than one.
class PopUpHandler : public ProcessWide<PopUpHandler> {
public:
    static constexpr const char* ART_BACKGROUND = "MapPopUpBG";
    // The question's Yes and No and the notice's OK; places in shares of the
    // panel's size from its centre.
    static constexpr PanelPiece YES_BUTTON{.name = "popUpYes", .art = "MapPopUpButton", .x = -0.15, .y = 0.3,
                                           .text = "vtStr554", .offset = PanelOffset::Shares};
    static constexpr PanelPiece NO_BUTTON{.name = "popUpNo", .art = "MapPopUpButton", .x = 0.15, .y = 0.3,
                                          .text = "vtStr334", .offset = PanelOffset::Shares};
    static constexpr PanelPiece OK_BUTTON{.name = "popUpOk", .art = "MapPopUpButton", .x = 0, .y = 0.3,
                                          .text = "vtStr339", .offset = PanelOffset::Shares};
    static constexpr double GROW_SECONDS = 0.6;
    static constexpr double SHRINK_SECONDS = 0.4;

    using Callback = std::function<void()>;

    // The pop-up, built on first access in the language current then (and
    // again after remove).
    static PopUpHandler& instance();
    // Only instance() can make one: the enforcer type is the base's.
    explicit PopUpHandler(Enforcer);
    ~PopUpHandler();

    // The parent is a full-screen container whose origin is the screen's
    // top-left corner; the pop-up is placed at the screen's centre.
    void showNotification(rt::Container& parent, const DisplayableText& text, Callback okCallback = nullptr);
    void showConfirmation(rt::Container& parent, const DisplayableText& text, Callback yesCallback = nullptr,
                          Callback noCallback = nullptr);
    void showMessageDisplay(rt::Container& parent, const DisplayableText& text);
    // Closes the pop-up: its dimming goes, the buttons go deaf, it shrinks
    // away in 0.4 s and is detached. A pop-up that is not open has nothing to
    // close (and leaves the dimming of other windows alone).
    void hide();
    // Drops the callbacks, takes everything off the display and forgets the
    // instance; the next access builds a new one. Called after a change of
    // language. It must be the last use of this reference.
    void remove();
    // remove() of the pop-up if one was built (the application is shutting down).
    static void removeIfBuilt();

    bool isOpen() const { return _state == State::Open; }
    bool isClosing() const { return _state == State::Closing; }
    const std::shared_ptr<rt::Container>& main() const { return _main; }
    const std::shared_ptr<rt::TextField>& displayText() const { return _displayText; }
    const PopUpButtonPtr& yesButton() const { return _yesButton; }
    const PopUpButtonPtr& noButton() const { return _noButton; }
    const PopUpButtonPtr& okButton() const { return _okButton; }
    double backgroundWidth() const { return _width; }
    double backgroundHeight() const { return _height; }

private:
    enum class State { Closed, Open, Closing };

    void showButtons(std::initializer_list<const PopUpButtonPtr*> shown);
    void showPopUp(rt::Container& parent, const DisplayableText& text);
    // The message 0.15 of the height above the centre where it fits the art's
    // text area (clear of its corner marks and above the buttons shown),
    // else moved into it, and set smaller while it is taller than the area.
    void placeText();
    void onFirstCallback();
    void onSecondCallback();
    void answer(Callback& chosen);

    Callback _firstCallback;
    Callback _secondCallback;
    PopUpButtonPtr _yesButton;
    PopUpButtonPtr _noButton;
    PopUpButtonPtr _okButton;
    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<rt::TextField> _displayText;
    std::shared_ptr<PictureBitmap> _background;
    rt::Rect _textArea;  // pixels, from the pop-up's centre
    double _height = 0;
    double _width = 0;
    State _state = State::Closed;

    static std::unique_ptr<PopUpHandler> _instance;
};

}  // namespace zandrel

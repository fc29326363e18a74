#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/TextEditor.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/misc/ActiveWidget.hpp"
#include "screens/misc/PictureBitmap.hpp"

namespace zandrel {

// A text-entry widget. At rest it shows its background picture with the text
// over it; a tap while it is active lays a text editor exactly over it with
// the whole text selected, and when the editor loses the focus (Enter, or a
// tap elsewhere) the typed text shows at rest again. It starts inactive (half
// opacity, deaf) until activate.
class MobileInputText : public ActiveWidget {
public:
    using Callback = std::function<void(MobileInputText&)>;

    static constexpr const char* DEFAULT_RESTRICT = "A-z 0-9";

    // password: masked entry; maxChars: the most characters the player can
    // enter (0 for no limit); restrict: the characters admitted ("A-z 0-9"
    // style, none for any), applied only when the interface is in English when
    // the widget is made; softKeyboard: "default" or "number"; callback: after
    // every change the player makes (not when the text is set by code).
    explicit MobileInputText(BitmapSequenceItemPtr background, bool password = false, int maxChars = 20,
                             std::optional<std::string> restrict = std::string(DEFAULT_RESTRICT),
                             const std::string& softKeyboard = "default", Callback callback = nullptr);
    ~MobileInputText() override;

    // The editor's text, up to date while editing.
    std::string text() const;
    // Sets both the shown text and the editor's (under the player's caret while editing).
    void setText(const std::string& text);
    virtual void remove();

    bool isEditing() const { return _editing; }
    const std::shared_ptr<rt::TextField>& idleDisplay() const { return _text; }
    const std::shared_ptr<rt::TextEditor>& editor() const { return _stageText; }

    int tag = 0;

private:
    void beginEditing();
    void endEditing();
    void placeIdleText();

    std::shared_ptr<rt::TextField> _text;
    std::shared_ptr<rt::TextEditor> _stageText;
    Callback _callback;

    std::shared_ptr<PictureBitmap> _background;
    std::shared_ptr<rt::Shape> _clip;
    double _left = 0, _top = 0, _width = 0, _height = 0;
    bool _editing = false;
    rt::Connection _click;
    rt::Connection _focusWatch;
};

}  // namespace zandrel

#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "runtime/display/Container.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/text/CharacterSet.hpp"
#include "runtime/text/TextField.hpp"

namespace rt {

// Which on-screen keyboard an editor asks for, where the platform has one.
enum class KeyboardType { Default, Number };

// A single-line text entry drawn in the display tree: a text field with a
// caret and a selection, fed by the platform's text input while it holds the
// stage's focus. It takes typed and pasted text, the input method's
// composition (shown in place, underlined, until it is committed),
// Backspace, Delete, the arrows, Home and End (Shift extends the selection),
// Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V, and Enter, which ends the editing.
// Lengths and positions count characters (code points), not bytes.
//
// The editor shows its box (0, 0, width, height) of its own coordinates and
// clips to it (a little inside its left and right edges); a text wider than the box scrolls to keep the caret in view,
// a narrower one sits in the box as the field's alignment says. A tap
// elsewhere on the stage while it edits ends the editing. Focus changes
// arrive as FocusIn and FocusOut on the editor.
class TextEditor : public Container {
public:
    TextEditor(double width, double height);
    ~TextEditor() override;

    double boxWidth() const { return width_; }
    double boxHeight() const { return height_; }
    void setBoxSize(double width, double height);

    // The text without any composition still under way.
    std::string text() const;
    // Sets the text as given (no restriction, no limit, no change callback);
    // the caret goes to its end. A composition under way is dropped.
    void setText(const std::string& text);
    int length() const { return static_cast<int>(text_.size()); }

    // The most characters the player can enter; 0 for no limit.
    int maxChars() const { return maxChars_; }
    void setMaxChars(int count) { maxChars_ = count < 0 ? 0 : count; }
    // What the player can enter; the default admits everything.
    const CharacterSet& restriction() const { return restrict_; }
    void setRestriction(CharacterSet set) { restrict_ = std::move(set); }
    // Characters shown as bullets; copying and cutting are refused.
    bool displayAsPassword() const { return field_->displayAsPassword(); }
    void setDisplayAsPassword(bool on);
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType type) { keyboard_ = type; }

    // The field the text is shown in: its font family, size, colour,
    // language and alignment are the editor's.
    TextField& field() { return *field_; }
    // Call after changing the field's look, so caret and scrolling follow.
    void refresh() { layout(); }

    // Takes the stage's focus (the editor must be on the stage) and turns the
    // platform's text input on; endEditing gives the focus back.
    void beginEditing();
    void endEditing();
    bool isEditing() const;

    void selectAll();
    // Characters from `anchor` to `caret` selected (both clamped); the caret
    // stands at `caret`.
    void setSelection(int anchor, int caret);
    int caretIndex() const { return caret_; }
    int selectionAnchor() const { return anchor_; }
    int selectionBegin() const { return std::min(anchor_, caret_); }
    int selectionEnd() const { return std::max(anchor_, caret_); }
    const std::string& composition() const { return composition_; }

    // After every change the player makes to the text (not after setText).
    std::function<void()> onChange;
    // When Enter is pressed; the editing has ended by then.
    std::function<void()> onEnter;

    // Whether the caret is drawn right now (it blinks while editing).
    bool caretShown() const;

private:
    void onKeyDown(Event& e);
    void onTextInput(const std::string& committed);
    void onTextEditing(const std::string& composition, int cursor);
    void onFocusIn();
    void onFocusOut();
    void onStagePointerDown(Event& e);
    void onFrame();

    // Replaces the selection with `input` as far as the restriction and the
    // limit allow; true when the text changed.
    bool insert(const std::u32string& input);
    bool eraseRange(int from, int to);
    void changed();
    int previousCursorStop(int index) const;
    int nextCursorStop(int index) const;
    int backspaceStop(int index) const;
    void moveCaret(int index, bool extend);
    void layout();
    Rect stageArea() const;

    double width_, height_;
    std::u32string text_;
    int caret_ = 0;
    int anchor_ = 0;
    std::string composition_;
    int compositionCursor_ = 0;
    int maxChars_ = 0;
    CharacterSet restrict_;
    KeyboardType keyboard_ = KeyboardType::Default;
    double scroll_ = 0;
    int64_t blinkFrom_ = 0;

    std::shared_ptr<Shape> hitArea_;
    std::shared_ptr<Shape> selection_;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Shape> underline_;
    std::shared_ptr<Shape> caretShape_;
    std::shared_ptr<Shape> clip_;
    std::vector<Connection> ownListeners_;
    Connection stageDown_;
    Connection stageFrame_;
};

using TextEditorPtr = std::shared_ptr<TextEditor>;

}  // namespace rt

/*
 * A one-line text entry built from shapes and a text field, which edits its own string of code
 * points and redraws from it. Stage focus decides whether it is editing: gaining it starts the
 * system text input and the stage listeners, losing it undoes both. Keys, committed text and
 * pointer presses change the text, the caret or the anchor, and then layout() rebuilds the picture
 * from that state. Text still being composed is held apart from the real text and only shown at
 * the caret until it is committed. Edits by the user end in changed(), which redraws before it
 * tells the owner.
 */
#include "runtime/text/TextEditor.hpp"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/app/App.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/input/TextInput.hpp"
#include "runtime/text/Utf8.hpp"

namespace rt {

namespace {

constexpr uint32_t KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_END = 35, KEY_HOME = 36, KEY_LEFT = 37, KEY_RIGHT = 39,
                   KEY_DELETE = 46, KEY_A = 65, KEY_C = 67, KEY_V = 86, KEY_X = 88;
constexpr int64_t BLINK_MS = 530;
constexpr uint32_t SELECTION_COLOUR = 0x4D96FF;
constexpr double INK_INSET = 0.06;  // of the box's height, kept clear of the outline of the art beneath

// Where a caret may stand and what Backspace removes, by the text's script
// (a Thai or Khmer cluster is one stop; Backspace may take one mark of it).
std::vector<PangoLogAttr> logAttrs(const std::u32string& text, const std::string& languageTag) {
    std::string utf = utf8::encode(text);
    // One entry for each code point and one for the position after the last, so a caret index,
    // even at the end of the text, can be used directly as an index here.
    std::vector<PangoLogAttr> attrs(text.size() + 1);
    PangoLanguage* language = languageTag.empty() ? pango_language_get_default()
                                                  : pango_language_from_string(languageTag.c_str());
    pango_get_log_attrs(utf.data(), static_cast<int>(utf.size()), -1, language, attrs.data(),
                        static_cast<int>(attrs.size()));
    return attrs;
}

bool isLineBreak(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; }

}  // namespace

TextEditor::TextEditor(double width, double height) : width_(width), height_(height) {
    hitArea_ = std::make_shared<Shape>();
    selection_ = std::make_shared<Shape>();
    field_ = std::make_shared<TextField>();
    underline_ = std::make_shared<Shape>();
    caretShape_ = std::make_shared<Shape>();
    clip_ = std::make_shared<Shape>();
    field_->setAutoSize(AutoSize::Left);
    field_->setAlign(TextAlign::Center);
    field_->setFontSize(height * 0.6);
    addChild(hitArea_);
    addChild(selection_);
    addChild(field_);
    addChild(underline_);
    addChild(caretShape_);
    addChild(clip_);
    // The selection, text, underline and caret are cut to the clip; the hit area is not, and
    // covers the whole box.
    for (const auto& part : {selection_, underline_, caretShape_}) part->setMask(clip_);
    field_->setMask(clip_);
    ownListeners_.push_back(addEventListener(EventType::KeyDown, [this](Event& e) { onKeyDown(e); }));
    ownListeners_.push_back(addEventListener(EventType::TextInput, [this](Event& e) {
        e.stopPropagation();
        onTextInput(e.text);
    }));
    ownListeners_.push_back(addEventListener(EventType::TextEditing, [this](Event& e) {
        e.stopPropagation();
        onTextEditing(e.text, e.cursor);
    }));
    ownListeners_.push_back(addEventListener(EventType::FocusIn, [this](Event&) { onFocusIn(); }));
    ownListeners_.push_back(addEventListener(EventType::FocusOut, [this](Event&) { onFocusOut(); }));
    ownListeners_.push_back(addEventListener(EventType::PointerDown, [this](Event& e) {
        if (!isEditing()) return;
        // The field is shifted by alignment and scrolling, so the press is converted to the
        // field's own coordinates before a character index is looked up. Shift keeps the anchor
        // and extends the selection.
        Point p = field_->globalToLocal({e.stageX, e.stageY});
        moveCaret(field_->indexAt(p), e.shiftKey);
    }));
    layout();
}

TextEditor::~TextEditor() {
    // TextInput identifies its owner by raw pointer, so it has to let go before the object is
    // gone.
    TextInput::stop(this);
}

void TextEditor::setBoxSize(double width, double height) {
    width_ = std::max(0.0, width);
    height_ = std::max(0.0, height);
    layout();
    TextInput::setArea(this, stageArea());
}

std::string TextEditor::text() const { return utf8::encode(text_); }

// Replaces the text from code: the restriction, the length limit and onChange are not applied
// here, as they belong to input by the user. A running composition is dropped, and the caret goes
// to the end, which is why the text is set first.
void TextEditor::setText(const std::string& text) {
    text_ = utf8::decode(text);
    composition_.clear();
    compositionCursor_ = 0;
    caret_ = anchor_ = length();
    layout();
}

void TextEditor::setDisplayAsPassword(bool on) {
    field_->setDisplayAsPassword(on);
    layout();
}

bool TextEditor::isEditing() const {
    Stage* s = stage();
    return s && s->focus() == this;
}

void TextEditor::beginEditing() {
    Stage* s = stage();
    if (!s) return;
    // shared_from_this() requires the editor to be held by a shared_ptr, as a child on a stage is.
    s->setFocus(shared_from_this());
}

void TextEditor::endEditing() {
    Stage* s = stage();
    if (s && s->focus() == this) {
        s->setFocus(nullptr);
    } else if (TextInput::owner() == this) {
        onFocusOut();  // taken off the stage while editing
    }
}

void TextEditor::selectAll() { setSelection(0, length()); }

// The anchor may lie after the caret; it is the end that stays put when the selection is extended.
// Both are clamped separately, and the blink restarts so that a moved caret is seen at once.
void TextEditor::setSelection(int anchor, int caret) {
    anchor_ = std::clamp(anchor, 0, length());
    caret_ = std::clamp(caret, 0, length());
    blinkFrom_ = App::exists() ? App::current().timer() : 0;
    layout();
}

bool TextEditor::caretShown() const {
    if (!isEditing() || selectionBegin() != selectionEnd()) return false;
    int64_t now = App::exists() ? App::current().timer() : 0;
    // Shown for the first 530 ms after blinkFrom_, hidden from 530 to 1059, shown again from 1060.
    // Without an App both times are 0 and the caret stays shown.
    return ((now - blinkFrom_) / BLINK_MS) % 2 == 0;
}

Rect TextEditor::stageArea() const {
    // Under a mirrored scale the two corners swap sides; the minimum and the absolute difference
    // keep the position at the upper left and the size positive.
    Point a = localToGlobal({0, 0}), b = localToGlobal({width_, height_});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void TextEditor::onFocusIn() {
    composition_.clear();
    if (Stage* s = stage()) {
        auto stage = std::static_pointer_cast<Container>(s->shared_from_this());
        // These two listeners sit on the stage, not on the editor, and last only while it has the
        // focus; onFocusOut() must disconnect them because they capture this.
        stageDown_ = stage->addEventListener(EventType::PointerDown, [this](Event& e) { onStagePointerDown(e); });
        stageFrame_ = stage->addEventListener(EventType::EnterFrame, [this](Event&) { onFrame(); });
    }
    TextInput::start(this, stageArea());
    blinkFrom_ = App::exists() ? App::current().timer() : 0;
    layout();
}

void TextEditor::onFocusOut() {
    TextInput::stop(this);
    stageDown_.disconnect();
    stageFrame_.disconnect();
    // An unfinished composition is dropped, as the input method drops it.
    composition_.clear();
    compositionCursor_ = 0;
    // The caret keeps its place but the selection collapses onto it, so none is drawn without the
    // focus.
    anchor_ = caret_;
    layout();
}

void TextEditor::onStagePointerDown(Event& e) {
    // A press anywhere outside the editor takes the focus away.
    if (!e.target || !contains(e.target)) endEditing();
}

// Blinking changes visibility alone, so no frame needs a new layout.
void TextEditor::onFrame() { caretShape_->visible = caretShown(); }

void TextEditor::onKeyDown(Event& e) {
    if (!isEditing()) return;
    // While the input method composes, the keys are its own.
    if (!composition_.empty()) {
        e.stopPropagation();
        return;
    }
    bool handled = true;
    // Ctrl together with Alt can be AltGr, which types characters on many keyboards, so that pair
    // is not taken as a shortcut.
    if (e.ctrlKey && !e.altKey) {
        switch (e.keyCode) {
            case KEY_A: selectAll(); break;
            case KEY_C:
            case KEY_X:
                // Hidden text is neither copied nor cut. The key still counts as handled, and the
                // clipboard keeps what it held.
                if (displayAsPassword() || selectionBegin() == selectionEnd()) break;
                TextInput::setClipboardText(
                    utf8::encode(text_.substr(static_cast<size_t>(selectionBegin()),
                                              static_cast<size_t>(selectionEnd() - selectionBegin()))));
                if (e.keyCode == KEY_X && eraseRange(selectionBegin(), selectionEnd())) changed();
                break;
            case KEY_V:
                // Pasting goes through the same filter and limit as typing, so "a", a line break
                // and "b" paste as "ab".
                if (insert(utf8::decode(TextInput::clipboardText()))) changed();
                break;
            default: handled = false;
        }
    } else {
        switch (e.keyCode) {
            case KEY_BACKSPACE:
                if (selectionBegin() != selectionEnd()) {
                    if (eraseRange(selectionBegin(), selectionEnd())) changed();
                } else if (caret_ > 0 && eraseRange(backspaceStop(caret_), caret_)) {
                    changed();
                }
                break;
            case KEY_DELETE:
                if (selectionBegin() != selectionEnd()) {
                    if (eraseRange(selectionBegin(), selectionEnd())) changed();
                } else if (caret_ < length() && eraseRange(caret_, nextCursorStop(caret_))) {
                    changed();
                }
                break;
            case KEY_LEFT:
            case KEY_RIGHT: {
                const bool right = e.keyCode == KEY_RIGHT;
                // A plain arrow over a selection goes to that side of it.
                if (!e.shiftKey && selectionBegin() != selectionEnd())
                    moveCaret(right ? selectionEnd() : selectionBegin(), false);
                else
                    moveCaret(right ? nextCursorStop(caret_) : previousCursorStop(caret_), e.shiftKey);
                break;
            }
            case KEY_HOME: moveCaret(0, e.shiftKey); break;
            case KEY_END: moveCaret(length(), e.shiftKey); break;
            case KEY_ENTER: {
                // Editing ends before the callback runs, so a callback that starts it again is not
                // undone. The callback is called through a copy, which stays alive even if onEnter
                // is reassigned meanwhile.
                endEditing();
                if (auto call = onEnter) call();
                break;
            }
            default: handled = false;
        }
    }
    // Keys the editor does not use travel on to listeners further up.
    if (handled) e.stopPropagation();
}

void TextEditor::onTextInput(const std::string& committed) {
    if (!isEditing()) return;
    // The committed text takes the place of the composition. If nothing of it is admitted,
    // layout() must still run to take the composition off the screen.
    composition_.clear();
    compositionCursor_ = 0;
    if (insert(utf8::decode(committed)))
        changed();
    else
        layout();
}

void TextEditor::onTextEditing(const std::string& composition, int cursor) {
    if (!isEditing()) return;
    // Composing replaces the selection, as typing does.
    if (!composition.empty() && selectionBegin() != selectionEnd() && eraseRange(selectionBegin(), selectionEnd()))
        changed();
    composition_ = composition;
    // The cursor counts code points within the composition, not within the whole text, and is kept
    // inside it.
    compositionCursor_ = std::clamp(cursor, 0, static_cast<int>(utf8::length(composition)));
    blinkFrom_ = App::exists() ? App::current().timer() : 0;
    layout();
}

// Puts the admitted part of the input in place of the selection and returns whether the text
// changed. It neither redraws nor calls onChange; callers do that through changed().
bool TextEditor::insert(const std::u32string& input) {
    std::u32string admitted;
    for (char32_t c : input) {
        if (c == 0xFFFD || c < 0x20 || c == 0x7F || isLineBreak(c)) continue;  // one line, no controls
        if (restrict_.admits(c)) admitted.push_back(c);
    }
    int begin = selectionBegin(), end = selectionEnd();
    if (maxChars_ > 0) {
        // Selected characters are about to go, so they count as room: with a limit of 5, a text of
        // 5 and 2 selected, room is 5 - (5 - 2) = 2, and of three typed characters the first two
        // go in. A text already over the limit gives a negative room, taken as 0.
        int room = maxChars_ - (length() - (end - begin));
        if (room < 0) room = 0;
        if (static_cast<int>(admitted.size()) > room) admitted.resize(static_cast<size_t>(room));
    }
    // A refused character, or one with no room left, leaves the text and the selection alone.
    if (admitted.empty()) return false;
    text_.replace(static_cast<size_t>(begin), static_cast<size_t>(end - begin), admitted);
    caret_ = anchor_ = begin + static_cast<int>(admitted.size());
    return true;
}

// Removes the code points from `from` up to but not including `to`, and leaves the caret there
// with no selection. An empty or reversed range returns false, so callers do not report a change.
bool TextEditor::eraseRange(int from, int to) {
    from = std::clamp(from, 0, length());
    to = std::clamp(to, 0, length());
    if (from >= to) return false;
    text_.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    caret_ = anchor_ = from;
    return true;
}

void TextEditor::changed() {
    blinkFrom_ = App::exists() ? App::current().timer() : 0;
    // The layout comes first, so onChange finds the editor already showing the new text. It too is
    // called through a copy.
    layout();
    if (auto call = onChange) call();
}

int TextEditor::previousCursorStop(int index) const {
    if (index <= 0) return 0;
    auto attrs = logAttrs(text_, field_->language());
    // For "e", a combining accent and "x", the stops are 0, 2 and 3: going left from 2 passes over
    // 1, inside the cluster, and lands on 0.
    int i = index - 1;
    while (i > 0 && !attrs[static_cast<size_t>(i)].is_cursor_position) --i;
    return i;
}

int TextEditor::nextCursorStop(int index) const {
    if (index >= length()) return length();
    auto attrs = logAttrs(text_, field_->language());
    int i = index + 1;
    while (i < length() && !attrs[static_cast<size_t>(i)].is_cursor_position) ++i;
    return i;
}

int TextEditor::backspaceStop(int index) const {
    auto attrs = logAttrs(text_, field_->language());
    // Some scripts take back one mark of a cluster at a time.
    if (index > 0 && attrs[static_cast<size_t>(index)].backspace_deletes_character) return index - 1;
    return previousCursorStop(index);
}

void TextEditor::moveCaret(int index, bool extend) {
    caret_ = std::clamp(index, 0, length());
    // Leaving the anchor behind is what makes the span between it and the caret a selection.
    if (!extend) anchor_ = caret_;
    blinkFrom_ = App::exists() ? App::current().timer() : 0;
    layout();
}

// Redraws each part from the current text, caret, composition and box size, so it has to follow a
// change to any of them. Only scroll_ carries over from one call to the next.
void TextEditor::layout() {
    // Clipped a little inside the box, clear of the outline of the art beneath.
    double inset = height_ * 0.05;
    clip_->clear();
    clip_->beginFill(0xFFFFFF);
    clip_->drawRect(inset, 0, std::max(0.0, width_ - 2 * inset), height_);
    clip_->endFill();
    hitArea_->clear();
    hitArea_->beginFill(0xFFFFFF, 0);
    hitArea_->drawRect(0, 0, width_, height_);
    hitArea_->endFill();

    // What is shown: the text with the composition at the caret.
    std::u32string shown = text_;
    int compBegin = caret_, compLength = 0;
    if (!composition_.empty()) {
        std::u32string comp = utf8::decode(composition_);
        shown.insert(static_cast<size_t>(caret_), comp);
        compLength = static_cast<int>(comp.size());
    }
    // The field needs the new text before its width and caret positions are measured below.
    field_->setText(utf8::encode(shown));
    double textWidth = field_->textWidth();
    double pad = std::max(2.0, height_ * 0.1);
    int caretAt = composition_.empty() ? caret_ : compBegin + compositionCursor_;
    Rect caretInText = field_->caretRect(caretAt);

    // Scroll only when the text does not fit; keep the caret inside the box.
    double inner = std::max(0.0, width_ - 2 * pad);
    if (textWidth <= inner) {
        scroll_ = 0;
        TextAlign a = field_->align();
        double left = a == TextAlign::Left ? pad : a == TextAlign::Right ? width_ - pad - textWidth
                                                                           : (width_ - textWidth) / 2;
        field_->x = left;
    } else {
        double caretX = caretInText.x;
        // The scroll moves just far enough to bring the caret back in view. With a box of 200 by
        // 40, pad is 4 and inner 192; a caret at 250 in a text 300 wide raises scroll_ from 0 to
        // 58, so the field starts at -54 and the caret stands at 196, the right pad.
        if (caretX - scroll_ > inner) scroll_ = caretX - inner;
        if (caretX - scroll_ < 0) scroll_ = caretX;
        // After a deletion the old scroll could leave a gap at the right; the upper bound keeps
        // the text's end at the pad.
        scroll_ = std::clamp(scroll_, 0.0, textWidth - inner);
        field_->x = pad - scroll_;
    }
    const double lineHeight = caretInText.height > 0 ? caretInText.height : field_->fontSize() * 1.2;
    // The line in the middle of the box, its ink kept clear of the outline.
    field_->y = field_->yCentredIn(height_ * INK_INSET, height_ * (1 - 2 * INK_INSET));

    // caretRect() answers in the field's coordinates, while the shapes are drawn in the editor's,
    // so this is used only after the field's x and y are set.
    auto toBox = [&](const Rect& r) { return Rect{r.x + field_->x, r.y + field_->y, r.width, r.height}; };
    selection_->clear();
    // Selection indices refer to text_ and would not match the shown text while a composition is
    // inserted in it.
    if (selectionBegin() != selectionEnd() && composition_.empty()) {
        Rect a = toBox(field_->caretRect(selectionBegin())), b = toBox(field_->caretRect(selectionEnd()));
        selection_->beginFill(SELECTION_COLOUR, 0.35);
        selection_->drawRect(a.x, a.y, b.x - a.x, a.height);
        selection_->endFill();
    }
    underline_->clear();
    // The underline marks the part that is not yet in text_.
    if (compLength > 0) {
        Rect a = toBox(field_->caretRect(compBegin)), b = toBox(field_->caretRect(compBegin + compLength));
        double thickness = std::max(1.0, field_->fontSize() / 14);
        underline_->beginFill(field_->color());
        underline_->drawRect(a.x, a.y + a.height - thickness, b.x - a.x, thickness);
        underline_->endFill();
    }
    caretShape_->clear();
    Rect c = toBox(caretInText);
    double caretWidth = std::max(1.0, std::round(field_->fontSize() / 16));
    caretShape_->beginFill(field_->color());
    // Centred on the insertion point: a font size of 24 gives a width of 2, one to each side.
    // lineHeight stands in when the field reports a caret without height.
    caretShape_->drawRect(c.x - caretWidth / 2, c.y, caretWidth, c.height > 0 ? c.height : lineHeight);
    caretShape_->endFill();
    // Set here as well as in onFrame(), so the caret is right at once and not only from the next
    // frame.
    caretShape_->visible = caretShown();
}

}  // namespace rt

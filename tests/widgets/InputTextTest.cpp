/*
 * Drives a text field the way a user does, with taps, keys, typed text and input-method
 * compositions, and checks its text, its change reports and what is on display. A field has two
 * faces: an idle display inside it, and an editor that stands in for it on the stage from a tap on
 * the field until Enter, a tap elsewhere or removal. Typed text goes into the field's text at
 * once, while the idle display catches up when the editing ends. Changes made by the user are
 * reported to `changes`; text set by code is not.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WidgetFixture.hpp"
#include "runtime/input/TextInput.hpp"
#include "runtime/text/Utf8.hpp"
#include "screens/misc/InputText.hpp"

using zandrel::InputText;
using zandrel::Localization;
using zandrel::MobileInputText;

namespace {

constexpr uint32_t KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_END = 35, KEY_HOME = 36, KEY_LEFT = 37, KEY_RIGHT = 39,
                   KEY_DELETE = 46, KEY_A = 65, KEY_C = 67, KEY_V = 86, KEY_X = 88;

class InputTextTest : public WidgetFixture {
protected:
    // The field is 300 by 50 and centred on (480, 300), so it covers x 330 to 630 and y 275 to
    // 325; the clicks in the tests are chosen inside or outside that box. Passing std::nullopt as
    // the restriction lets punctuation through where a test needs it.
    std::shared_ptr<InputText> make(bool password = false, int maxChars = 20,
                                    std::optional<std::string> restrict = std::string("A-z 0-9"),
                                    const std::string& keyboard = "default") {
        auto field = std::make_shared<InputText>(solid(300, 50, 0xFFF7F3E9), password, maxChars, restrict, keyboard,
                                                 [this](MobileInputText& self) { changes.push_back(self.text()); });
        field->x = 480;
        field->y = 300;
        stage().addChild(field);
        field->activate();
        return field;
    }
    void open() { click(480, 300); }
    void type(const std::string& text) { input().textInput(text); }
    // Sends character 0: keys move, select and delete, while text arrives separately through
    // type().
    void key(uint32_t code, bool ctrl = false, bool shift = false) { input().keyDown(code, 0, shift, ctrl); }

    std::vector<std::string> changes;
};

TEST_F(InputTextTest, TapOpensTheEditorOverTheFieldWithTheTextSelected) {
    auto f = make();
    f->setText("old name");
    EXPECT_TRUE(changes.empty());  // set by code: no change report
    EXPECT_FALSE(rt::TextInput::isActive());
    open();
    ASSERT_TRUE(f->isEditing());
    const auto& e = f->editor();
    EXPECT_EQ(e->parent(), &stage());
    EXPECT_EQ(f->idleDisplay()->parent(), nullptr);
    // The editor sits in stage coordinates, measured from the field's centre: 480 - 150 = 330 and
    // 300 - 25 = 275.
    EXPECT_EQ((rt::Rect{e->x, e->y, e->boxWidth(), e->boxHeight()}), (rt::Rect{330, 275, 300, 50}));
    EXPECT_EQ(e->selectionBegin(), 0);
    EXPECT_EQ(e->selectionEnd(), 8);
    EXPECT_TRUE(rt::TextInput::isActive());
    EXPECT_EQ(rt::TextInput::owner(), e.get());

    type("Kesh");  // replaces the selection
    EXPECT_EQ(f->text(), "Kesh");
    EXPECT_EQ(changes, std::vector<std::string>{"Kesh"});
    EXPECT_EQ(f->idleDisplay()->text(), "old name");  // brought up to date when editing ends

    key(KEY_ENTER);
    EXPECT_FALSE(f->isEditing());
    EXPECT_EQ(e->parent(), nullptr);
    EXPECT_EQ(f->idleDisplay()->parent(), f.get());
    EXPECT_EQ(f->idleDisplay()->text(), "Kesh");
    EXPECT_FALSE(rt::TextInput::isActive());
}

TEST_F(InputTextTest, ALongIdleTextShrinksToFitButTheEditorWritesAtTheFieldsSize) {
    auto f = make(false, 60);
    const double full = f->idleDisplay()->fontSize();
    f->setText("Kesh");
    EXPECT_DOUBLE_EQ(f->idleDisplay()->fontSize(), full) << "a short text keeps the field's size";
    f->setText("a.very.long.address@example.org");
    const auto& idle = f->idleDisplay();
    EXPECT_LT(idle->fontSize(), full);
    // As far as it must: the whole text shows inside the field.
    const rt::Rect ink = idle->concatenatedMatrix().apply(idle->textBounds()), back = f->getBounds(nullptr);
    EXPECT_GT(ink.x, back.x);
    EXPECT_LT(ink.right(), back.right());
    open();
    ASSERT_TRUE(f->isEditing());
    EXPECT_DOUBLE_EQ(f->editor()->field().fontSize(), full);
    key(KEY_ENTER);
    f->setText("Kesh");
    EXPECT_DOUBLE_EQ(idle->fontSize(), full) << "a short text again at full size";
}

TEST_F(InputTextTest, ATapElsewhereEndsTheEditing) {
    auto f = make();
    open();
    type("Yenna");
    click(100, 100);
    EXPECT_FALSE(f->isEditing());
    EXPECT_EQ(f->idleDisplay()->text(), "Yenna");
    // A tap inside the editor only moves the caret.
    open();
    click(470, 300);
    EXPECT_TRUE(f->isEditing());
    // Opening selects the whole text; the second tap inside must have collapsed that to a caret,
    // which is an empty selection.
    EXPECT_EQ(f->editor()->selectionBegin(), f->editor()->selectionEnd());
}

TEST_F(InputTextTest, InactiveIgnoresTapsAndDeactivatingDoesNotCloseTheEditor) {
    auto f = make();
    f->deactivate();
    EXPECT_DOUBLE_EQ(f->alpha, 0.5);
    open();
    EXPECT_FALSE(f->isEditing());
    f->activate();
    open();
    f->deactivate();
    EXPECT_TRUE(f->isEditing());
    type("Orrik");
    EXPECT_EQ(f->text(), "Orrik");
}

TEST_F(InputTextTest, SettingTheTextWhileEditingChangesItUnderTheCaret) {
    // The bank caps a too large amount this way, from its change callback.
    std::shared_ptr<InputText> f;
    f = std::make_shared<InputText>(solid(300, 50, 0xFFFFFFFF), false, 15, "0-9", "number",
                                    [&](MobileInputText& self) {
                                        // Recorded before the cap, so the third entry is "999"
                                        // although the field then holds "500".
                                        changes.push_back(self.text());
                                        // Runs inside the report of the typed character. setText
                                        // must not report again, or "500" would turn up in the
                                        // list below. std::stoll throws on an empty text, so the
                                        // test keeps at least one digit in the field.
                                        if (std::stoll(self.text()) > 500) self.setText("500");
                                    });
    f->x = 480;
    f->y = 300;
    stage().addChild(f);
    f->activate();
    EXPECT_EQ(f->editor()->keyboardType(), rt::KeyboardType::Number);
    open();
    type("9");
    type("9");
    type("9");
    EXPECT_EQ(f->text(), "500");
    EXPECT_EQ(changes, (std::vector<std::string>{"9", "99", "999"}));
    EXPECT_EQ(f->editor()->caretIndex(), 3);
    // The caret stands at 3, so this makes 5001, which the callback cuts back to 500.
    type("1");  // typing goes on from the end of the set text
    EXPECT_EQ(f->text(), "500");
    key(KEY_ENTER);
    EXPECT_EQ(f->idleDisplay()->text(), "500");
}

TEST_F(InputTextTest, EditingKeys) {
    struct Step {
        uint32_t key;
        bool ctrl, shift;
    };
    struct Case {
        const char* name;
        std::vector<Step> keys;
        const char* typed;  // typed after the keys (may be empty)
        const char* expected;
    };
    // The caret starts behind the seven characters of "Tallimo". Two steps left put it at 5, so X
    // gives "TalliXmo"; with shift the same steps select "mo", which the typed character replaces.
    // Backspace at the start has nothing before it and changes nothing.
    const Case cases[] = {
        {"backspace", {{KEY_BACKSPACE, false, false}}, "", "Tallim"},
        {"home then delete", {{KEY_HOME, false, false}, {KEY_DELETE, false, false}}, "", "allimo"},
        {"left twice and type", {{KEY_LEFT, false, false}, {KEY_LEFT, false, false}}, "X", "TalliXmo"},
        {"home, right, type", {{KEY_HOME, false, false}, {KEY_RIGHT, false, false}}, "-", "T-allimo"},
        {"shift selects", {{KEY_LEFT, false, true}, {KEY_LEFT, false, true}}, "!", "Talli!"},
        {"end after home", {{KEY_HOME, false, false}, {KEY_END, false, false}}, "s", "Tallimos"},
        {"select all and delete", {{KEY_A, true, false}, {KEY_DELETE, false, false}}, "", ""},
        {"backspace at the start", {{KEY_HOME, false, false}, {KEY_BACKSPACE, false, false}}, "", "Tallimo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = make(false, 20, std::nullopt);
        f->setText("Tallimo");
        open();
        // Opening leaves the whole text selected, so without this the first Backspace would empty
        // the field instead of taking one character.
        key(KEY_END);  // from a caret at the end
        for (const Step& s : c.keys) key(s.key, s.ctrl, s.shift);
        if (*c.typed) type(c.typed);
        EXPECT_EQ(f->text(), c.expected);
        key(KEY_ENTER);
        // The next round puts its field in the same place, so this one has to go first to stay out
        // of the way of the tap.
        f->remove();
    }
}

TEST_F(InputTextTest, PasteCopyAndCut) {
    auto f = make();
    open();
    rt::TextInput::setClipboardText("Hello, World!\nagain");
    key(KEY_V, true);
    // English "A-z 0-9": the comma, the exclamation mark and the line break are refused.
    EXPECT_EQ(f->text(), "Hello Worldagain");
    EXPECT_EQ(changes.size(), 1u);
    key(KEY_A, true);
    key(KEY_X, true);
    EXPECT_EQ(f->text(), "");
    EXPECT_EQ(rt::TextInput::clipboardText(), "Hello Worldagain");
    key(KEY_V, true);
    key(KEY_V, true);  // the limit of 20 characters
    // The first paste brings 16 characters and leaves room for 4, so the second is cut to "Hell"
    // rather than refused whole.
    EXPECT_EQ(f->text(), "Hello WorldagainHell");
}

TEST_F(InputTextTest, PasswordIsMaskedAndCannotBeCopied) {
    auto f = make(true, 20, std::nullopt);
    f->setText("secret");
    EXPECT_TRUE(f->idleDisplay()->displayAsPassword());
    open();
    EXPECT_TRUE(f->editor()->field().displayAsPassword());
    // A known value to start from: if Ctrl+C copied anything, the clipboard would no longer hold
    // it.
    rt::TextInput::setClipboardText("clipboard");
    key(KEY_A, true);
    key(KEY_C, true);
    EXPECT_EQ(rt::TextInput::clipboardText(), "clipboard");
    type("p@ss w0rd!");
    key(KEY_ENTER);
    EXPECT_EQ(f->text(), "p@ss w0rd!");
    // At rest: one bullet per character, never the password.
    rt::TextField bullets(f->idleDisplay()->format());
    bullets.setText("\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
    EXPECT_EQ(f->idleDisplay()->text(), "p@ss w0rd!");
    // text() still returns the password, so the masking is measured through the width, which must
    // be that of ten bullets in the same format.
    EXPECT_DOUBLE_EQ(f->idleDisplay()->textWidth(), bullets.textWidth());
}

TEST_F(InputTextTest, RestrictionHoldsInEnglishOnly) {
    struct Case {
        const char* language;
        const char* restrict;
        const char* typed;
        const char* expected;
    };
    // The range A-z also takes in the ASCII characters between Z and a, so ^ and _ pass while é, ä
    // and ! are dropped. The space in the pattern stands for itself.
    const Case cases[] = {
        {Localization::EN, "A-z 0-9", "Café_Bär ^2!", "Caf_Br ^2"},
        {Localization::EN, "0-9", "12ab3", "123"},
        {Localization::TH, "A-z 0-9", "Café_Bär ^2!", "Café_Bär ^2!"},
        {Localization::TH, "0-9", "12ab3", "12ab3"},
        {Localization::KR, "A-z 0-9", "한글 ok!", "한글 ok!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.typed);
        Localization::setLanguage(c.language);
        auto f = make(false, 20, std::string(c.restrict));
        // Back to English before the typing: if the language were looked up while typing, the Thai
        // and Korean fields would refuse characters here.
        Localization::setLanguage(Localization::EN);  // decided when the field was made
        open();
        type(c.typed);
        EXPECT_EQ(f->text(), c.expected);
        key(KEY_ENTER);
        f->remove();
    }
}

TEST_F(InputTextTest, TheLimitCountsCharactersNotBytes) {
    struct Case {
        const char* language;
        const char* typed;
    };
    const Case cases[] = {
        {Localization::TH, "สวัสดีครับยินดีต้อนรับสู่วงดนตรี"},
        {Localization::KR, "안녕하세요반갑습니다우리밴드에오신것을환영합니다"},
        {Localization::KH, "សួស្តីសូមស្វាគមន៍មកកាន់ក្រុមតន្ត្រី"},
        {Localization::EN, "abcdefghijklmnopqrstuvwxyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Localization::setLanguage(c.language);
        auto f = make(false, 20);
        open();
        type(c.typed);
        // Decoded into code points, so that the cut at 20 counts characters. Thai characters and
        // Korean syllables take three bytes each in UTF-8, so a limit of 20 bytes would stop after
        // six of them.
        std::u32string all = rt::utf8::decode(c.typed);
        EXPECT_EQ(rt::utf8::length(f->text()), 20u);
        EXPECT_EQ(f->text(), rt::utf8::encode(all.substr(0, 20)));
        type("x");  // full: refused, and no change reported
        size_t reports = changes.size();
        type("y");
        EXPECT_EQ(changes.size(), reports);
        EXPECT_EQ(rt::utf8::length(f->text()), 20u);
        key(KEY_ENTER);
        f->remove();
    }
}

TEST_F(InputTextTest, CompositionShowsInPlaceUntilCommitted) {
    Localization::setLanguage(Localization::KR);
    auto f = make(false, 6);
    f->setText("밴드");
    open();
    key(KEY_END);
    input().textEditing("ㅎ", 1);
    EXPECT_EQ(f->editor()->composition(), "ㅎ");
    EXPECT_EQ(f->editor()->field().text(), "밴드ㅎ");
    EXPECT_EQ(f->text(), "밴드");  // the text holds committed characters only
    EXPECT_TRUE(changes.empty());
    key(KEY_BACKSPACE);  // the input method's own key while it composes
    EXPECT_EQ(f->text(), "밴드");
    // Each update replaces the composition before it instead of adding to it: ㅎ, 하 and 한 leave one
    // syllable.
    input().textEditing("하", 1);
    input().textEditing("한", 1);
    EXPECT_EQ(f->editor()->field().text(), "밴드한");
    type("한");
    EXPECT_EQ(f->editor()->composition(), "");
    EXPECT_EQ(f->text(), "밴드한");
    EXPECT_EQ(changes, std::vector<std::string>{"밴드한"});

    // Composing over a selection replaces it; a commit past the limit is cut to it.
    key(KEY_A, true);
    input().textEditing("ㄱ", 1);
    // The selected text is gone as soon as the composition starts, before anything is committed.
    EXPECT_EQ(f->text(), "");
    type("가나다라마바사");
    EXPECT_EQ(f->text(), "가나다라마바");

    // Cantonese: a candidate string with its cursor inside it.
    key(KEY_A, true);
    key(KEY_DELETE);
    // Seven characters are shown although the limit is 6: the limit applies to what is committed,
    // not to the composition.
    input().textEditing("nei hou", 3);
    EXPECT_EQ(f->editor()->field().text(), "nei hou");
    type("你好");
    EXPECT_EQ(f->text(), "你好");

    // Ending the editing drops an unfinished composition.
    input().textEditing("ㅁ", 1);
    click(50, 50);
    EXPECT_EQ(f->idleDisplay()->text(), "你好");
    EXPECT_EQ(f->editor()->composition(), "");
}

TEST_F(InputTextTest, ThaiClustersMoveTheCaretAsOneAndBackspaceTakesOneMark) {
    Localization::setLanguage(Localization::TH);
    auto f = make(false, 20);
    f->setText("กี่");  // ก + sara ii + mai ek: one cluster of three code points
    open();
    key(KEY_END);
    key(KEY_LEFT);
    // Left crosses the three code points in one move, whereas Backspace below takes the last one
    // alone and leaves the consonant with its vowel.
    EXPECT_EQ(f->editor()->caretIndex(), 0);
    key(KEY_END);
    key(KEY_BACKSPACE);
    EXPECT_EQ(f->text(), "กี");
}

TEST_F(InputTextTest, RemoveWhileEditingTakesTheEditorAwayAndStopsTextInput) {
    auto f = make();
    open();
    type("abc");
    size_t reports = changes.size();
    f->remove();
    EXPECT_FALSE(rt::TextInput::isActive());
    EXPECT_EQ(f->parent(), nullptr);
    // Covers both faces: the editor is a child of the stage itself, so removing the field alone
    // would leave it there.
    EXPECT_EQ(stage().numChildren(), 0);
    // The field is still alive through `f`, so the silence comes from the detached input and not
    // from its destruction.
    type("more");
    EXPECT_EQ(changes.size(), reports);
}

}  // namespace

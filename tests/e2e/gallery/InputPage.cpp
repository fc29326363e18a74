// Text fields on every back the screens use, at rest, editing, typed and composing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GalleryKit.hpp"
#include "GalleryPages.hpp"
#include "Harness.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/input/InputRouter.hpp"
#include "screens/misc/InputText.hpp"

namespace zandrel::e2e {

namespace {

// What a player of each language might type.
std::string sampleName() {
    // Languages without a branch of their own fall through to the Latin name.
    const std::string& l = Localization::LANGUAGE();
    if (l == Localization::TH) return "สมชาย";
    if (l == Localization::KR) return "김민준";
    if (l == Localization::KH) return "សុខា";
    if (l == Localization::CN) return "陳大文";
    if (l == Localization::VN) return "Nguyễn";
    return "Kesh_2024";
}

// The shots form one editing session: each picks up the focus and the text left by the one before,
// so their order matters. The points they tap are the ones given to add() in build().
class InputPage : public GalleryPage {
public:
    void build(rt::Container& root, const GalleryLayout& layout) override {
        _layout = layout;
        double s = layout.scale;
        // Uses the first frame of the art as the field's back, so the art must have at least one
        // frame.
        auto back = [s](const char* art) { return GalleryKit::frames(art, s)[0]; };
        // Creates, fills and places one field, activates it unless told otherwise, and records it
        // in _fields so that remove() reaches it. The lambda captures by reference, which is fine
        // only because it is used within build().
        auto add = [&](const char* art, double x, double y, bool password, int max, std::optional<std::string> only,
                       const char* keyboard, const std::string& text, bool active = true) {
            auto f = std::make_shared<InputText>(back(art), password, max, only, keyboard);
            f->setText(text);
            GalleryKit::place(*f, layout, x, y);
            if (active) f->activate();
            root.addChild(f);
            _fields.push_back(f);
            return f;
        };

        // The login form: user name and password with their labels on the left.
        GalleryKit::label(root, layout, "vtStr535", 170, 70);
        _name = add("StartInputBack", 470, 70, false, 20, "A-z 0-9", "default", "Tev");
        GalleryKit::label(root, layout, "vtStr353", 170, 140);
        // The password flag is set here, and std::nullopt means that no character set is passed,
        // unlike the name field above with "A-z 0-9".
        _password = add("StartInputBack", 470, 140, true, 20, std::nullopt, "default", "secret1");
        GalleryKit::caption(root, layout, "StartInputBack: name, masked password", 470, 180);

        // The registration form: a name, the birth date, an inactive e-mail.
        add("RegistrationInputBack", 250, 240, false, 20, "A-z 0-9", "default", "");
        add("MonthDayInputBack", 440, 240, false, 2, "0-9", "number", "07");
        add("MonthDayInputBack", 520, 240, false, 2, "0-9", "number", "24");
        add("YearInputBack", 620, 240, false, 4, "0-9", "number", "2012");
        // The one field that passes false for active, so it shows the inactive look while holding
        // text.
        add("RegistrationInputBack", 250, 300, false, 40, std::nullopt, "default", "parent@example.org", false);
        GalleryKit::caption(root, layout, "Registration: empty, month, day, year; inactive e-mail", 440, 340);

        // The bank's amount, the mixer's song title and the album title.
        add("BankDepositInputBack", 250, 410, false, 15, "0-9", "number", "0");
        // The text comes from the translations, so this field's content changes with the language
        // of the run.
        add("MixerInputBack", 650, 410, false, 30, "A-z 0-9", "default", Localization::getTranslation("vtStr169"));
        _album = add("AlbumTitleEntryBack", 480, 500, false, 30, "A-z 0-9", "default", "");
        GalleryKit::caption(root, layout, "BankDepositInputBack, MixerInputBack", 450, 450);
        GalleryKit::caption(root, layout, "AlbumTitleEntryBack", 480, 540);
    }

    std::vector<GalleryShot> shots() override {
        return {
            {"rest", [](Harness& h) { h.step(); }},
            {"editing", [this](Harness& h) {
                 h.tap(_layout.at(470, 70));  // opens with the whole text selected
             }},
            {"typed", [](Harness& h) {
                 // Needs the name field still open from "editing". As its whole text is selected,
                 // the typed name takes the place of "Tev".
                 h.type(sampleName());
                 h.frames(2);
             }},
            {"password-editing", [this](Harness& h) {
                 // Taps the password field at its own point, (470, 140), so the typing goes there
                 // and no longer to the name.
                 h.tap(_layout.at(470, 140));
                 h.type("abc");
                 h.frames(2);
             }},
            {"composing", [this](Harness& h) {
                 h.tap(_layout.at(480, 500));
                 // Ordinary text is entered first so that the composition is seen following
                 // finished text, in a field that started empty.
                 h.type(Localization::LANGUAGE() == Localization::KR ? "밴드" : "Band");
                 // Sent straight to the input router as text still being composed, the way an
                 // input method reports it. Chinese shows the Latin spelling "nei hou"; the other
                 // languages use a Hangul syllable.
                 h.app().input().textEditing(Localization::LANGUAGE() == Localization::CN ? "nei hou" : "한", 1);
                 h.frames(2);
             }},
            {"done", [this](Harness& h) {
                 // Commits what "composing" left open: in Chinese the spelling "nei hou" gives way
                 // to "你好", elsewhere "한" is committed as it was composed.
                 h.app().input().textInput(Localization::LANGUAGE() == Localization::CN ? "你好" : "한");
                 h.key(13, 13);  // Enter ends the editing
                 h.frames(2);
             }},
        };
    }

    void remove() override {
        // Each field is freed through its own remove() before the list lets go of it.
        for (auto& f : _fields) f->remove();
        _fields.clear();
    }

private:
    GalleryLayout _layout;
    std::vector<std::shared_ptr<InputText>> _fields;
    std::shared_ptr<InputText> _name, _password, _album;
};

// Files the page under "input", the name that the test passes as screen data and puts before each
// of its screenshots.
GalleryPages::Registrar registrar("input", [] { return std::make_unique<InputPage>(); });

}  // namespace

}  // namespace zandrel::e2e

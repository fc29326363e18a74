// The login and registration forms and the pop-ups over them at three screen
// sizes, in the scripts that stand tallest: every text shows whole inside the
// piece it belongs to.
#include "LayoutCheck.hpp"
#include "LoginFixture.hpp"
#include "lprintf.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/art/Clip.hpp"
#include "screens/SharedText.hpp"

namespace zandrel::testing {
namespace {

const std::pair<int, int> SIZES[] = {{960, 640}, {1280, 720}, {1024, 768}};
const char* const SCRIPTS[] = {"English", "Khmer", "Thai", "Korean"};
const char* const LANGUAGES[] = {"English", "Cantonese", "Indonesian", "Khmer",
                                 "Korean",  "Malaysian", "Thai",       "Vietnamese"};

constexpr double OUTLINE = 3;  // design units: the width of the art's outline

std::string str(const rt::Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ", " + std::to_string(int(r.width)) +
           " x " + std::to_string(int(r.height)) + ")";
}

// Inside, give or take half a pixel of rounding.
bool within(const rt::Rect& inner, const rt::Rect& outer) {
    return inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 && inner.right() <= outer.right() + 0.5 &&
           inner.bottom() <= outer.bottom() + 0.5;
}

rt::Rect inset(const rt::Rect& r, double by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

// A named part of a frame of an art, on the stage, for the art's picture
// shown on `o` (its registration point on o's origin, rasterised at the
// interface scale).
rt::Rect artPart(const rt::DisplayObject& o, const char* art, int frame, const char* part) {
    auto clip = rt::ArtLibrary::load(art);
    clip->gotoAndStop(frame);
    const auto place = clip->childPlacement(part);
    EXPECT_TRUE(place && !place->bounds.isEmpty()) << art << " frame " << frame << " names no " << part;
    if (!place) return {};
    const double s = GlobalUtil::instance().scaleFactor;
    const rt::Rect& b = place->bounds;
    return o.concatenatedMatrix().apply(rt::Rect{b.x * s, b.y * s, b.width * s, b.height * s});
}

rt::Rect inkOf(const rt::TextField& field) { return field.concatenatedMatrix().apply(field.textBounds()); }

class FormLayout : public LoginFixture {
protected:
    // Boots in each case and runs the check after the login panel is open.
    void eachCase(const char* const (&languages)[4], const char* name,
                  const std::function<void(const std::string& language)>& check) {
        for (auto [w, hgt] : SIZES)
            for (const char* language : languages) {
                SCOPED_TRACE(std::string(language) + " " + std::to_string(w) + "x" + std::to_string(hgt));
                boot(w, hgt, language, std::string(name) + "-" + language);
                openLogin();
                check(language);
            }
    }

    RegistrationPopUp& openForm() {
        tapObject(*login().registerButton());
        RegistrationPopUp& form = *login().registration();
        EXPECT_TRUE(waitFor([&] { return form.isShown() && form.inputOn(); }));
        seconds(0.2);
        return form;
    }

    // The open pop-up's text lies inside its panel, clear of the panel's
    // corner marks and above its buttons.
    void expectTextInsideThePanel(const std::string& shot) {
        const PopUpHandler& p = popUp();
        const rt::DisplayObject& panel = *p.main()->children().front();
        const rt::Rect text = inkOf(*p.displayText());
        const double s = GlobalUtil::instance().scaleFactor;
        EXPECT_TRUE(within(text, inset(panel.getBounds(nullptr), 20 * s)))
            << shot << ": text " << str(text) << " panel " << str(panel.getBounds(nullptr));
        for (const char* mark : {"markTopLeft", "markTopRight", "markBottomLeft", "markBottomRight"}) {
            const rt::Rect m = artPart(*p.main(), PopUpHandler::ART_BACKGROUND, 1, mark);
            EXPECT_TRUE(text.intersected(m).isEmpty()) << shot << ": text " << str(text) << " meets " << mark << " " << str(m);
        }
        for (const auto& b : {p.okButton(), p.yesButton(), p.noButton()})
            if (b->stage()) {
                EXPECT_LE(text.bottom(), b->getBounds(nullptr).y) << shot << ": text " << str(text) << " runs into a button";
            }
    }

    // A typed text shows whole in its field: at rest inside the field, clear of
    // its outline and of its clip; while typed (the editor scrolls a long text
    // sideways) its line clear of the outline.
    void expectWhole(InputText& field, const std::string& text) {
        SCOPED_TRACE(field.name + ": " + text);
        const double s = GlobalUtil::instance().scaleFactor;
        const rt::Rect band = inset(field.getBounds(nullptr), OUTLINE * s);
        const rt::TextField& idle = *field.idleDisplay();
        ASSERT_TRUE(idle.mask());
        const rt::Rect ink = inkOf(idle);
        EXPECT_FALSE(ink.isEmpty());
        EXPECT_TRUE(within(ink, band)) << "at rest: " << str(ink) << " in " << str(band);
        EXPECT_TRUE(within(ink, idle.mask()->getBounds(nullptr))) << "cut by its clip";
        tapObject(field);
        h().frames(3);
        const rt::Rect typed = inkOf(field.editor()->field());
        EXPECT_TRUE(typed.y >= band.y - 0.5 && typed.bottom() <= band.bottom() + 0.5)
            << "while typed: " << str(typed) << " in " << str(band);
        h().key(KEY_ENTER);
    }

    // Every line of the policy the sheet shows is whole: none is cut by the
    // sheet's bottom or top edge.
    void expectWholeLines(const RegistrationPopUp& form, const std::string& shot) {
        const rt::TextField& policy = *form.policyText();
        ASSERT_TRUE(policy.mask());
        const rt::Rect window = policy.mask()->getBounds(nullptr);
        int shown = 0;
        for (int i = 0; i < policy.numLines(); ++i) {
            const rt::Rect line = policy.concatenatedMatrix().apply(policy.lineRect(i));
            const rt::Rect seen = line.intersected(window);
            if (seen.isEmpty() || seen.height < 0.5) continue;
            ++shown;
            EXPECT_NEAR(seen.height, line.height, 0.5) << shot << ": line " << i << " of " << policy.numLines()
                                                       << " is cut: " << str(line) << " in " << str(window);
        }
        EXPECT_GE(shown, 3) << shot << ": the sheet shows a few lines";
    }
};

// A name in the player's script.
std::string ownScriptName(const std::string& language) {
    if (language == "Khmer") return "ស្រីល័ក្ខ ញ៉ូវ";
    if (language == "Thai") return "ฐิติพัฒน์ ญาญ่า";
    if (language == "Korean") return "김지훈 박서연";
    return "Jyqg Tevs";
}

// The user name shows whole in the login's field whatever its script and up
// to its longest.
TEST_F(FormLayout, TheUserNameShowsWhole) {
    eachCase(SCRIPTS, "forms-login", [&](const std::string& language) {
        InputText& field = *login().userField();
        typeInto(*login().passwordField(), "drums-123");
        const std::string widest(LoginPopUp::MAX_CHARS, 'W');
        for (const std::string& name : {widest, ownScriptName(language)}) {
            typeInto(field, name);
            ASSERT_EQ(field.text(), name);
            h().screenshot(name == widest ? "longest-name" : "own-script");
            expectWhole(field, name);
        }
    });
}

// The same in the registration form's fields, at their longest and in the
// player's script.
TEST_F(FormLayout, TheRegistrationFieldsShowTheirTextsWhole) {
    eachCase(SCRIPTS, "forms-registration-fields", [&](const std::string& language) {
        RegistrationPopUp& form = openForm();
        const std::string name = ownScriptName(language), widest(20, 'W');
        const std::string email = std::string(27, 'w') + "@example.org";  // 40 characters
        const std::pair<RegistrationPopUp::Field, std::string> texts[] = {
            {RegistrationPopUp::FIRST, name},           {RegistrationPopUp::LAST, widest},
            {RegistrationPopUp::EMAIL, email},          {RegistrationPopUp::MONTH, "12"},
            {RegistrationPopUp::DAY, "28"},             {RegistrationPopUp::YEAR, "2012"},
            {RegistrationPopUp::PARENT_FIRST, widest},  {RegistrationPopUp::PARENT_LAST, name},
            {RegistrationPopUp::PARENT_EMAIL, email}};
        for (const auto& [f, text] : texts) {
            typeInto(*form.field(f), text);
            ASSERT_EQ(form.field(f)->text(), text);
        }
        h().screenshot("filled");
        for (const auto& [f, text] : texts) expectWhole(*form.field(f), text);
    });
}

// The form's fields and its note stand inside the panel's lilac rim, clear of it.
TEST_F(FormLayout, TheRegistrationPiecesStandInsideThePanelsRim) {
    eachCase(SCRIPTS, "forms-registration-rim", [&](const std::string&) {
        RegistrationPopUp& form = openForm();
        const double s = GlobalUtil::instance().scaleFactor;
        const rt::Rect rim = artPart(*form.panel(), RegistrationPopUp::ART.background, 1, "rim");
        const rt::Rect inside = inset(rim, 6 * s + 2 * s);  // the rim's width and a little air
        for (int f = 0; f < RegistrationPopUp::FIELD_COUNT; ++f) {
            const rt::Rect b = form.field(static_cast<RegistrationPopUp::Field>(f))->getBounds(nullptr);
            EXPECT_TRUE(within(b, inside)) << RegistrationPopUp::FIELD_NAMES[f] << " " << str(b) << " rim " << str(rim);
        }
        const auto note = form.panel()->childByName(RegistrationPopUp::TEXT.mandatory);
        ASSERT_TRUE(note);
        EXPECT_TRUE(within(note->getBounds(nullptr), inside)) << "note " << str(note->getBounds(nullptr)) << " rim " << str(rim);
    });
}

// The agreement switch's label stands in its own plate, clear of its tick
// box, off and on; the policy's sheet ends on a whole line at the top and
// after a scroll to its end, where the last line shows whole.
TEST_F(FormLayout, TheAgreementAndThePolicyShowWhole) {
    eachCase(SCRIPTS, "forms-registration", [&](const std::string&) {
        RegistrationPopUp& form = openForm();
        h().screenshot("open");
        for (int frame : {1, 2}) {
            SCOPED_TRACE(frame == 1 ? "off" : "on");
            const ToggleSwitchObject& agree = *form.agreeSwitch();
            ASSERT_TRUE(agree.shownLabel());
            const rt::Rect label = e2e::LayoutCheck::inkOf(*agree.shownLabel());
            const rt::Rect plate = artPart(agree, RegistrationPopUp::ART.agree, frame, "plate");
            const rt::Rect box = artPart(agree, RegistrationPopUp::ART.agree, frame, "box");
            EXPECT_TRUE(within(label, inset(plate, 3 * GlobalUtil::instance().scaleFactor)))
                << "label " << str(label) << " plate " << str(plate);
            EXPECT_TRUE(label.intersected(box).isEmpty()) << "label " << str(label) << " box " << str(box);
            EXPECT_TRUE(box.intersected(plate).isEmpty()) << "box " << str(box) << " plate " << str(plate);
            // The label is centred in the plate.
            EXPECT_NEAR(label.x + label.width / 2, plate.x + plate.width / 2, 2);
            if (frame == 1) tapObject(*form.agreeSwitch());
        }
        ASSERT_TRUE(form.agreeSwitch()->state());
        expectWholeLines(form, "at the top");

        const rt::Rect sheet = form.policyText()->mask()->getBounds(nullptr);
        const rt::Point middle{sheet.x + sheet.width / 2, sheet.y + sheet.height / 2};
        for (int i = 0; i < 6; ++i) h().drag(middle, {middle.x, middle.y - sheet.height * 0.8}, 8);
        h().frames(3);
        h().screenshot("policy-end");
        expectWholeLines(form, "at the end");
        const rt::TextField& policy = *form.policyText();
        const rt::Rect last = policy.concatenatedMatrix().apply(policy.lineRect(policy.numLines() - 1));
        EXPECT_TRUE(within(last, policy.mask()->getBounds(nullptr))) << "the last line " << str(last);

        // Register with empty fields: the server lists them all.
        tapObject(*form.registerButton());
        popUpText();
        h().screenshot("missing-fields");
        expectTextInsideThePanel("missing fields");
    });
}

// The pop-up's longest texts on these screens, the offline start's question
// and the list of missing fields, in all eight languages: inside the panel,
// clear of its corner marks and its buttons.
TEST_F(FormLayout, LongPopUpTextsStayInsideThePanel) {
    const std::string everyField =
        std::string(RegistrationPopUp::REFUSAL_LEAD, '.') + "First Name,Last_Name,Email,Birth Month,Birth Day,Birth Year,";
    for (auto [w, hgt] : SIZES)
        for (const char* language : LANGUAGES) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(w) + "x" + std::to_string(hgt));
            boot(w, hgt, language, std::string("forms-popup-") + language);
            openLogin();
            rt::Container& parent = *login().panel()->parent();
            popUp().showConfirmation(
                parent, DisplayableText::literal(lprintf(LoginPopUp::TEXT.offuser,
                                                         {{"username", "yenna"},
                                                          {"message", Localization::getTranslation(SharedText::NOT_CONNECTED)}})));
            seconds(0.8);
            h().screenshot("offline-offer");
            expectTextInsideThePanel("offline offer");
            popUp().showNotification(parent, DisplayableText::literal(RegistrationPopUp::missingFieldsMessage(everyField)));
            seconds(0.8);
            h().screenshot("missing-fields");
            expectTextInsideThePanel("missing fields");
            answer(popUp().okButton());
        }
}

}  // namespace
}  // namespace zandrel::testing

// The registration form: the policy made ready to show, the missing-fields
// message, the request it sends, its controls, and every answer.
#include "../widgets/ToggleRowCheck.hpp"
#include "LoginFixture.hpp"
#include "runtime/text/HtmlText.hpp"

namespace zandrel::testing {
namespace {

using Registration = LoginFixture;

std::string t(const char* id) { return Localization::getTranslation(id); }

// cleanPolicy is called on its own here, without a running game. A plus turns into a space before
// the escapes are decoded, so "1%2B1" keeps its plus as "1+1". Openers and the section's end are
// removed only after decoding, since they arrive escaped as "%3C!%5BCDATA%5B".
TEST(RegistrationTexts, ThePolicyIsCleanedInOrder) {
    // In the third case the XML header, the first privacy_policy opener, the section's opener and
    // its end go, and both paragraph tags become breaks; the closing privacy_policy tag stays. Two
    // "%u" halves of a surrogate pair join into one character, while a half on its own becomes
    // U+FFFD.
    const std::pair<std::string, std::string> cases[] = {
        {"plain+text+here", "plain text here"},
        {"100%25+sure%2C+%u00e9t%E9", "100% sure, été"},
        {"%3C%3Fxml+version%3D%221.0%22+encoding%3D%22utf-8%22%3F%3E%3Cprivacy_policy%3E%3C!%5BCDATA%5B%3Cp%3EHi%3C%2Fp%3E%5D%5D%3E%3C%2Fprivacy_policy%3E",
         "<br />Hi<br /></privacy_policy>"},
        // The end of the section that was opened goes; one before it or without an opener stays.
        {"a]]><![CDATA[b]]>c]]>", "a]]>bc]]>"},
        {"x]]>y", "x]]>y"},
        // Only the first of each opener goes.
        {"<privacy_policy><privacy_policy>", "<privacy_policy>"},
        {"a\r\nb\nc", "abc"},
        {"<p>one</p><p>two</p>", "<br />one<br /><br />two<br />"},
        // A "+" that was escaped stays a plus; a broken escape stays as it is.
        {"1%2B1=2 %zz %u12 %", "1+1=2 %zz %u12 %"},
        {"%uD83C%uDFB5 %uD800", "\U0001F3B5 \uFFFD"},
        {"", ""},
    };
    // The raw policy is printed on failure, as the cases have no names of their own.
    for (const auto& [policy, cleaned] : cases) EXPECT_EQ(RegistrationPopUp::cleanPolicy(policy), cleaned) << policy;
}

// The refusal's list, after its lead of 34 characters, each item closed by a
// comma: known field names in the player's language, the rest as written.
TEST(RegistrationTexts, TheMissingFieldsMessage) {
    // The server's lead is cut off by length, not by its words. That is why "short,list,", with 11
    // characters, yields no item at all.
    const std::string lead = "The following fields are required:";
    ASSERT_EQ(lead.size(), 34u);
    // A table with just the texts the message needs. Only vtStr260, the sentence the items are put
    // into, changes from case to case; the field labels stay the same.
    auto table = [](const char* required) {
        return std::string(R"(<?xml version="1.0" encoding="utf-8"?><Localizations>)") +
               "<TranslationData><ID>vtStr000</ID><English>English</English></TranslationData>" +
               "<TranslationData><ID>vtStr260</ID><English>" + required + "</English></TranslationData>" +
               "<TranslationData><ID>vtStr188</ID><English>First name</English></TranslationData>"
               "<TranslationData><ID>vtStr269</ID><English>Last name</English></TranslationData>"
               "<TranslationData><ID>vtStr163</ID><English>E-mail</English></TranslationData>"
               "<TranslationData><ID>vtStr314</ID><English>Month</English></TranslationData>"
               "<TranslationData><ID>vtStr125</ID><English>Day</English></TranslationData>"
               "<TranslationData><ID>vtStr575</ID><English>Year</English></TranslationData>"
               "</Localizations>";
    };
    // The items go where the sentence has its underscore, each as a space, the name and " -". A
    // run of underscores counts as one gap, and text after a second gap is dropped: "A_B_C" with
    // "Email," gives "A", " E-mail -" and "B". Without an underscore the items follow the
    // sentence. Names must match exactly, so "Last_Name" is translated but "Last Name" and " First
    // Name" with its leading space stay as written. An item without its closing comma is left out.
    struct Case {
        const char* required;
        std::string msg;
        std::string message;
    } cases[] = {
        {"Fill in:__ please.", lead + "First Name,Email Address,", "Fill in: First name - E-mail - please."},
        {"Fill in:_ please.", lead + "Last_Name,Last Name, First Name,", "Fill in: Last name - Last Name -  First Name - please."},
        {"Fill in:_", lead + "Birth Month,Birth Day,Birth Year,Terms and Conditions,",
         "Fill in: Month - Day - Year - Terms and Conditions -"},
        {"No marks here", lead + "First Name,", "No marks here First name -"},
        {"A_B_C", lead + "Email,", "A E-mail -B"},
        {"Fill in:_!", lead, "Fill in:!"},
        {"Fill in:_!", "short,list,", "Fill in:!"},
        {"Fill in:_!", lead + "First Name", "Fill in:!"},
        {"Fill in:_!", lead + "<b>vtStr188</b>,", "Fill in: <b>vtStr188</b> -!"},
    };
    // The checks in this loop are EXPECT, not ASSERT, so a failing case cannot leave the test
    // before the reset below.
    for (const Case& c : cases) {
        Localization::loadFromString(table(c.required), "test.xml");
        Localization::setStore(nullptr);
        EXPECT_EQ(RegistrationPopUp::missingFieldsMessage(c.msg), c.message) << c.required << " / " << c.msg;
    }
    // The translations are shared by the whole test program, and the later tests compare against
    // them, so this small table must not outlive the test.
    Localization::reset();
}

// The whole text has to be a number, with a sign allowed: "1a" and " 5" give 0 rather than 1 or 5,
// and so do an empty field and digits of other scripts. A number too large for an int stops at
// 2147483647 instead of wrapping.
TEST(RegistrationTexts, DateFieldsAreReadAsWholeNumbers) {
    const std::pair<const char*, int> cases[] = {{"", 0}, {"7", 7}, {"07", 7}, {"2012", 2012}, {"1a", 0}, {"+3", 3},
                                                 {"-4", -4}, {"-", 0}, {" 5", 0}, {"๑๒", 0}, {"99999999999", 2147483647}};
    for (const auto& [text, value] : cases) EXPECT_EQ(RegistrationPopUp::wholeNumber(text), value) << text;
}

// The road to the form from the login pop-up: the policy fetched, cleaned and
// shown as plain text; the form's controls before anything is sent.
// In every language the two gender labels are drawn at one size, with room
// at the buttons' ends.
TEST_F(Registration, TheGenderLabelsShareOneSizeThatFitsTheWider) {
    boot();
    for (const std::string& language : Localization::languages()) {
        SCOPED_TRACE(language);
        Localization::setLanguage(language);
        RegistrationPopUp form;
        test::expectOneLabelSizeWithRoomAtTheEnds(
            {{form.maleToggle(), RegistrationPopUp::TEXT.male}, {form.femaleToggle(), RegistrationPopUp::TEXT.female}});
        form.remove();
    }
    Localization::setLanguage(Localization::EN);
}

TEST_F(Registration, TheFormOpensWithThePolicyAndRegisterWaitsForTheAgreement) {
    boot();
    openLogin();
    tapObject(*login().registerButton());
    EXPECT_EQ(login().state(), LoginPopUp::State::Busy);
    RegistrationPopUp& form = *login().registration();
    ASSERT_TRUE(waitFor([&] { return form.isShown(); }));
    seconds(0.7);
    EXPECT_TRUE(form.inputOn());
    const std::string policy = form.policyText()->text();
    EXPECT_EQ(policy.rfind("\nPrivacy policy of this test server\n", 0), 0u) << policy;
    EXPECT_EQ(policy.find("<"), policy.find("</privacy_policy>") == std::string::npos ? std::string::npos : policy.find("<"));
    EXPECT_EQ(policy.find("<b>"), std::string::npos);
    EXPECT_EQ(policy.find("xml"), std::string::npos);
    EXPECT_EQ(policy.find("]]>"), std::string::npos) << "the section's end shows as text";
    EXPECT_NE(policy.find("Nothing leaves this computer."), std::string::npos);
    // The policy is longer than its sheet: a drag scrolls it, and no further
    // than its ends.
    const auto& field = form.policyText();
    const double top = field->y;
    ASSERT_GT(field->textHeight(), field->fieldHeight());
    const rt::Rect sheet = field->parent()->getBounds(nullptr);
    const rt::Point middle{sheet.x + sheet.width / 2, sheet.y + sheet.height / 2};
    h().drag(middle, {middle.x, middle.y - 40});
    EXPECT_LT(field->y, top);
    h().drag(middle, {middle.x, middle.y - 2000});
    // At its end the last line shows whole, a line's height at most short of the sheet's bottom.
    const rt::Rect last = field->lineRect(field->numLines() - 1);
    EXPECT_LE(last.bottom() - (top - field->y), field->fieldHeight() + 0.01);
    EXPECT_GT(last.bottom() - (top - field->y), field->fieldHeight() - last.height);
    h().drag(middle, {middle.x, middle.y + 4000});
    EXPECT_DOUBLE_EQ(field->y, top);

    EXPECT_EQ(form.agreement(), 0);
    EXPECT_FALSE(form.registerButton()->isActive());
    tapObject(*form.agreeSwitch());
    EXPECT_EQ(form.agreement(), 1);
    EXPECT_TRUE(form.registerButton()->isActive());
    tapObject(*form.agreeSwitch());
    EXPECT_EQ(form.agreement(), 0);
    EXPECT_FALSE(form.registerButton()->isActive());
    tapObject(*form.registerButton());
    seconds(0.3);
    EXPECT_FALSE(popUp().isOpen()) << "an inactive Register sends nothing";

    // The gender toggles are a pair; the chosen one ignores presses.
    EXPECT_EQ(form.gender(), "m");
    EXPECT_TRUE(form.maleToggle()->isToggled());
    tapObject(*form.maleToggle());
    EXPECT_EQ(form.gender(), "m");
    tapObject(*form.femaleToggle());
    EXPECT_EQ(form.gender(), "f");
    EXPECT_FALSE(form.maleToggle()->isToggled());
    tapObject(*form.femaleToggle());
    EXPECT_TRUE(form.femaleToggle()->isToggled());
    EXPECT_EQ(form.gender(), "f");

    // Closing it gives the login its controls back; opening it again fetches
    // the policy again and starts with empty fields and the switch off, the
    // gender kept.
    form.field(RegistrationPopUp::FIRST)->setText("Tev");
    tapObject(*form.agreeSwitch());
    tapObject(*form.closeButton());
    seconds(0.7);
    EXPECT_FALSE(form.isShown());
    EXPECT_EQ(login().state(), LoginPopUp::State::Ready);
    const auto policies = [&] {
        int n = 0;
        for (const auto& s : server().seen()) n += s.value("method") == "retrieve_policy";
        return n;
    };
    EXPECT_EQ(policies(), 1);
    tapObject(*login().registerButton());
    ASSERT_TRUE(waitFor([&] { return form.isShown(); }));
    seconds(0.7);
    EXPECT_EQ(policies(), 2);
    EXPECT_EQ(form.field(RegistrationPopUp::FIRST)->text(), "");
    EXPECT_EQ(form.agreement(), 0);
    EXPECT_FALSE(form.agreeSwitch()->state());
    EXPECT_EQ(form.gender(), "f");
}

// A policy that cannot be fetched or read never opens the form; a policy with
// markup in it is shown as text with its line breaks, bold and italic only.
TEST_F(Registration, PolicyRepliesThatCannotBeUsed) {
    boot();
    openLogin();
    RegistrationPopUp& form = *login().registration();
    struct Case {
        const char* what;
        int status;
        std::string body;
        std::string shown;  // the notification; empty: the form opens
    } cases[] = {
        {"HTTP error", 503, "{}", t("vtStr610")},
        {"not JSON", 200, "{oops <b>x</b>", "{oops <b>x</b>"},
        {"no policy", 200, R"({"success":1,"note":"vtStr030"})", R"({"success":1,"note":"vtStr030"})"},
        {"policy not a text", 200, R"({"policy":5})", R"({"policy":5})"},
        {"hostile markup", 200,
         R"({"policy":"%3Cp%3E%3Ca+href%3D%22http%3A%2F%2Fexample.org%22%3ELink%3C%2Fa%3E%3Cimg+src%3D%22http%3A%2F%2Fexample.org%2Fa.png%22%3E%3Cscript%3Ex()%3C%2Fscript%3E%3Ci%3Eok%3C%2Fi%3E%3C%2Fp%3E"})",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server().answerNext({c.status, c.body});
        tapObject(*login().registerButton());
        if (!c.shown.empty()) {
            EXPECT_EQ(popUpText(), c.shown);
            EXPECT_FALSE(form.isShown());
            answer(popUp().okButton());
            EXPECT_EQ(login().state(), LoginPopUp::State::Ready);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return form.isShown(); }));
        seconds(0.7);
        EXPECT_EQ(form.policyText()->text(), "\nLinkx()ok\n");
        tapObject(*form.closeButton());
        seconds(0.7);
    }
}

// What the form sends, and every answer: the text shown, the form's input
// back on (or the form closed after an account was made), the fields kept.
TEST_F(Registration, EveryAnswerToARegistration) {
    boot();
    openLogin();
    RegistrationPopUp& form = *login().registration();
    auto open = [&] {
        tapObject(*login().registerButton());
        ASSERT_TRUE(waitFor([&] { return form.isShown(); }));
        seconds(0.7);
        tapObject(*form.agreeSwitch());
    };
    auto lastRegistration = [&] {
        const auto seen = server().seen();
        for (auto s = seen.rbegin(); s != seen.rend(); ++s)
            if (s->value("method") == "register") return *s;
        return LoginServer::Seen{};
    };
    open();
    // Everything empty goes out as it stands.
    tapObject(*form.registerButton());
    EXPECT_EQ(popUpText(), Localization::getTranslation(RegistrationPopUp::TEXT.required).substr(0, t("vtStr260").find('_')) +
                                " " + t("vtStr188") + " - " + t("vtStr269") + " - " + t("vtStr163") + " - " + t("vtStr314") +
                                " - " + t("vtStr125") + " - " + t("vtStr575") + " -");
    LoginServer::Seen sent = lastRegistration();
    const std::pair<const char*, const char*> empty[] = {
        {"first_name", ""}, {"last_name", ""},  {"email", ""}, {"parent_email", ""}, {"parent_name", " "},
        {"gender", "m"},    {"month", "0"},     {"day", "0"},  {"year", "0"},        {"parent_first_name", ""},
        {"parent_last_name", ""}, {"tnc", "1"}, {"method", "register"}};
    for (const auto& [key, value] : empty) EXPECT_EQ(sent.value(key), value) << key;
    EXPECT_EQ(sent.form.size(), std::size(empty));
    answer(popUp().okButton());
    EXPECT_TRUE(form.inputOn());

    // A player's details, typed.
    const std::pair<RegistrationPopUp::Field, const char*> typed[] = {
        {RegistrationPopUp::FIRST, "Tev"},        {RegistrationPopUp::LAST, "Strum"},
        {RegistrationPopUp::EMAIL, "tev@example.org"}, {RegistrationPopUp::MONTH, "07"},
        {RegistrationPopUp::DAY, "24"},           {RegistrationPopUp::YEAR, "2012"},
        {RegistrationPopUp::PARENT_FIRST, "Ma"},  {RegistrationPopUp::PARENT_LAST, "Strum"},
        {RegistrationPopUp::PARENT_EMAIL, "ma@example.org"}};
    for (const auto& [field, text] : typed) typeInto(*form.field(field), text);

    struct Case {
        const char* what;
        int status;
        std::string body;  // empty: the game server answers
        std::string shown;
        bool closes;
    } cases[] = {
        {"duplicate", 200, R"({"success":0,"msg":"Duplicate entry."})", t("vtStr014"), false},
        {"duplicate, other success", 200, R"({"success":"x","msg":"Duplicate entry."})", t("vtStr014"), false},
        {"no msg", 200, R"({"success":0})", t("vtStr103"), false},
        {"msg not a text", 200, R"({"success":1,"msg":["a"]})", t("vtStr103"), false},
        {"not JSON", 200, "<html>oops</html>", t("vtStr103"), false},
        {"HTTP error", 500, "{}", t("vtStr610"), false},
        {"accepted, the server's words as text", 200, R"({"success":true,"msg":"vtStr014 <b>done</b>"})",
         "vtStr014 <b>done</b>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!form.isShown()) {
            open();
            for (const auto& [field, text] : typed) form.field(field)->setText(text);
        }
        server().answerNext({c.status, c.body});
        server().hold();
        tapObject(*form.registerButton());
        EXPECT_FALSE(form.inputOn());
        seconds(0.1);
        EXPECT_TRUE(popUp().isOpen());
        EXPECT_EQ(popUp().displayText()->text(), t(RegistrationPopUp::TEXT.regsend)) << "the waiting message";
        EXPECT_FALSE(popUp().okButton()->stage()) << "without buttons";
        server().release();
        EXPECT_EQ(popUpText(), c.shown);
        answer(popUp().okButton());
        if (c.closes) {
            EXPECT_FALSE(form.isShown());
            EXPECT_EQ(login().state(), LoginPopUp::State::Ready);
        } else {
            EXPECT_TRUE(form.inputOn());
            for (const auto& [field, text] : typed) EXPECT_EQ(form.field(field)->text(), text) << "kept";
        }
    }
    sent = lastRegistration();
    EXPECT_EQ(sent.value("parent_name"), "Ma Strum");
    EXPECT_EQ(sent.value("month"), "7");
    EXPECT_EQ(sent.value("year"), "2012");
    EXPECT_FALSE(ServerInterface::instance().loggedIn()) << "registering logs nobody in";
    EXPECT_TRUE(rt::KeyValueStore::instance().keys("userDatabase").empty()) << "and stores nothing";

    // No answer within the queue's time-out.
    open();
    server().hold();
    tapObject(*form.registerButton());
    for (int i = 0; i < 62 * 4 && !(popUp().isOpen() && popUp().okButton()->stage()); ++i) h().step(250);
    EXPECT_EQ(popUpText(), t("vtStr103"));
    server().release();
    answer(popUp().okButton());
    EXPECT_TRUE(form.inputOn());
}

}  // namespace
}  // namespace zandrel::testing

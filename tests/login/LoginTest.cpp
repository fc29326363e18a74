// The login pop-up: the tap that opens it, its fields, and every outcome of
// a login, with what each leaves in the stores and in the session.
#include <nlohmann/json.hpp>

#include <fstream>

#include "LoginFixture.hpp"
#include "lprintf.hpp"
#include "quorvengine/LanguageSelector.hpp"
#include "player/UserRecords.hpp"
#include "runtime/app/Settings.hpp"

namespace zandrel::testing {
namespace {

using Login = LoginFixture;

std::string t(const char* id) { return Localization::getTranslation(id); }

// The session as the login leaves it.
struct Session {
    bool loggedIn;
    std::string key;
    int assignmentCount;
    friend bool operator==(const Session&, const Session&) = default;
};
Session session() {
    return {ServerInterface::instance().loggedIn(), ServerInterface::instance().key(),
            AssignmentManager::instance().assignmentCount};
}

// A tap counts only from 2.7 s after show; the first one opens the login
// pop-up, later ones do nothing, and the language selector never opens it.
TEST_F(Login, TheTapOpensTheLoginOnlyAfterTheEntranceAndOnlyOnce) {
    boot();
    ASSERT_TRUE(waitFor([&] { return title() && title()->state() == StartScreen::State::Entering; }));
    const int64_t shown = h().app().timer();
    auto stepTo = [&](int64_t ms) {
        while (h().app().timer() - shown < ms) h().step(std::min<int64_t>(16, ms - (h().app().timer() - shown)));
    };
    const rt::Point centre = h().design(480, 330);
    for (int64_t ms : {100, 1500, 2650}) {
        stepTo(ms);
        h().tap(centre);
        EXPECT_FALSE(title()->login()) << "tapped at " << ms << " ms";
    }
    // The selector changes the language and never counts as the tap.
    stepTo(3000);
    const std::string before = Localization::LANGUAGE();
    tapObject(*title()->selector());
    EXPECT_NE(Localization::LANGUAGE(), before);
    EXPECT_FALSE(title()->login());

    h().tap(centre);
    ASSERT_TRUE(title()->login());
    EXPECT_EQ(title()->state(), StartScreen::State::LoginShown);
    EXPECT_FALSE(title()->selector()) << "the language can no longer change";
    LoginPopUp* first = title()->login().get();
    h().tap(centre);
    EXPECT_EQ(title()->login().get(), first) << "one tap a visit";
    seconds(1.4);
    // The title's pieces have left; the background stays behind the panel.
    EXPECT_FALSE(title()->logo());
    EXPECT_FALSE(title()->band());
    EXPECT_FALSE(title()->manager());
    EXPECT_FALSE(title()->tapText()->stage()) << "the prompt does not fade in again";
    EXPECT_TRUE(title()->background() && title()->background()->stage());
    EXPECT_EQ(first->state(), LoginPopUp::State::Ready);
    for (const auto& b : {first->loginButton(), first->registerButton(), first->guestButton()}) EXPECT_TRUE(b->isActive());

    // Tapped as soon as it counts, before the prompt has begun to fade in.
    boot();
    openLogin();
    seconds(3);
    EXPECT_FALSE(title()->tapText()->stage()) << "the prompt does not fade in after the tap";
}

// Login with an empty name or password sends nothing and changes nothing.
TEST_F(Login, AnEmptyFieldSendsNothing) {
    boot();
    openLogin();
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {"kesh", ""}, {"", "drums-123"}};
    for (const auto& [name, password] : cases) {
        fillLogin(name, password);
        pressLogin();
        seconds(0.5);
        EXPECT_EQ(login().state(), LoginPopUp::State::Ready) << name << "/" << password;
        EXPECT_FALSE(popUp().isOpen());
    }
    EXPECT_TRUE(server().seen().empty()) << "a request went out";
}

// Typed into the fields: in English the name takes "A-z 0-9" only, in the
// other languages anything; both stop at 20 characters; the password is masked.
TEST_F(Login, TheFieldsFilterTheNameInEnglishOnlyAndStopAtTwentyCharacters) {
    struct Case {
        const char* language;
        const char* typedName;
        const char* name;
        const char* typedPassword;
        const char* password;
    } cases[] = {
        {"English", "a.b-c_d e[9]", "abc_d e[9]", "p.w-d!", "p.w-d!"},
        {"English", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst", "123456789012345678901234", "12345678901234567890"},
        {"Thai", "สมชาย.-_", "สมชาย.-_", "รหัส", "รหัส"},
        {"Khmer", "សុខា-១២៣៤៥៦៧៨៩០១២៣៤៥៦៧៨៩", "សុខា-១២៣៤៥៦៧៨៩០១២៣៤៥", "x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.typedName);
        boot(960, 640, c.language, std::string("fields-") + c.language);
        openLogin();
        typeInto(*login().userField(), c.typedName);
        typeInto(*login().passwordField(), c.typedPassword);
        EXPECT_EQ(login().userField()->text(), c.name);
        EXPECT_EQ(login().passwordField()->text(), c.password);
        EXPECT_TRUE(login().passwordField()->idleDisplay()->displayAsPassword());
        EXPECT_FALSE(login().userField()->idleDisplay()->displayAsPassword());
    }
}

// Every way a login can fail: the pop-up and its text, the offer of the
// offline start only when the typed name and password match a record of this
// device, and nothing changed in the stores or the session afterwards.
TEST_F(Login, EveryFailedLoginTellsItsTextAndChangesNothing) {
    enum class Shown { Error, Offer, NoLocal };
    enum class Answer { Canned, HttpError, NoServer, Late };
    struct Case {
        const char* what;
        Answer answer;
        std::string body;
        const char* password;  // "drums-123" matches the local record of kesh
        Shown shown;
        std::string message;   // the message named in the text
    };
    const std::string notJson = "Service Unavailable {broken";
    const std::vector<Case> cases = {
        {"refused", Answer::Canned, R"({"success":0,"msg":"Wrong user name or password."})", "drums-123", Shown::Error, ""},
        {"refused as text", Answer::Canned, R"({"success":"0","msg":"x"})", "nope", Shown::Error, ""},
        {"refused as false", Answer::Canned, R"({"success":false})", "drums-123", Shown::Error, ""},
        {"other value, match", Answer::Canned, R"({"success":2,"msg":"Down for repairs."})", "drums-123", Shown::Offer, "Down for repairs."},
        {"other value, no match", Answer::Canned, R"({"success":2,"msg":"Down for repairs."})", "wrong", Shown::NoLocal, "Down for repairs."},
        {"no success, no msg", Answer::Canned, R"({"msg":null})", "drums-123", Shown::Offer, ""},
        {"success 1.5", Answer::Canned, R"({"success":1.5,"msg":"half"})", "wrong", Shown::NoLocal, "half"},
        {"markup in msg", Answer::Canned, R"({"success":3,"msg":"<b>vtStr030</b><img src=x>"})", "drums-123", Shown::Offer, "<b>vtStr030</b><img src=x>"},
        {"not JSON", Answer::Canned, notJson, "drums-123", Shown::Offer, "vtStr030"},
        {"a JSON list", Answer::Canned, R"([1,2])", "wrong", Shown::NoLocal, "vtStr030"},
        {"accepted without account", Answer::Canned, R"({"success":1})", "drums-123", Shown::Offer, "vtStr030"},
        {"accepted without user name", Answer::Canned,
         R"({"success":1,"data":{"account":{"user":{"first_name":"K"},"assignment":{"count":1},"session_code":"s"}}})", "wrong",
         Shown::NoLocal, "vtStr030"},
        {"accepted without assignment", Answer::Canned,
         R"({"success":1,"data":{"account":{"user":{"username":"kesh"},"session_code":"s"}}})", "drums-123", Shown::Offer, "vtStr030"},
        {"session code not a text", Answer::Canned,
         R"({"success":1,"data":{"account":{"user":{"username":"kesh"},"assignment":{"count":1},"session_code":{"x":1}}}})",
         "drums-123", Shown::Offer, "vtStr030"},
        {"count not a number", Answer::Canned,
         R"({"success":1,"data":{"account":{"user":{"username":"kesh"},"assignment":{"count":"many"},"session_code":"s"}}})",
         "wrong", Shown::NoLocal, "vtStr030"},
        {"HTTP 500", Answer::HttpError, "", "drums-123", Shown::Offer, "vtStr610"},
        {"an answer too large", Answer::Canned, std::string(5 * 1024 * 1024, ' '), "drums-123", Shown::Offer, "vtStr030"},
        {"no server", Answer::NoServer, "", "wrong", Shown::NoLocal, "vtStr103"},
        {"no answer in time", Answer::Late, R"({"success":1})", "drums-123", Shown::Offer, "vtStr103"},
    };

    boot();
    UserRecords::addUserInfo("kesh", "drums-123", "Kesh", "Beat");
    AssignmentManager::instance().assignmentCount = 2;
    openLogin();
    const auto before = stores({"kesh"});
    const Session start = session();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.answer) {
            case Answer::Canned: server().answerNext({200, c.body}); break;
            case Answer::HttpError: server().answerNext({500, "{\"success\":1}"}); break;
            case Answer::NoServer: server().stop(); break;
            case Answer::Late: server().hold(); break;
        }
        fillLogin("kesh", c.password);
        pressLogin();
        EXPECT_EQ(login().state(), LoginPopUp::State::Busy);
        EXPECT_FALSE(login().loginButton()->isActive()) << "the panel waits dimmed";
        if (c.answer == Answer::Late) {
            // The request queue gives up after 60 ticks of its one-second timer.
            ASSERT_TRUE(waitFor([&] { return server().seen().size() > 0; }));
            for (int i = 0; i < 62 * 4 && !popUp().isOpen(); ++i) h().step(250);
        }
        const std::string message = c.message.rfind("vtStr", 0) == 0 ? t(c.message.c_str()) : c.message;
        const LValues values{{"username", "kesh"}, {"message", message}};
        const std::string text = popUpText();
        switch (c.shown) {
            case Shown::Error:
                EXPECT_EQ(text, t(zandrel::SharedText::ERROR_OCCURRED));
                EXPECT_TRUE(popUp().okButton()->stage());
                break;
            case Shown::Offer:
                EXPECT_EQ(text, lprintf(LoginPopUp::TEXT.offuser, values));
                EXPECT_TRUE(popUp().noButton()->stage());
                break;
            case Shown::NoLocal: EXPECT_EQ(text, lprintf(LoginPopUp::TEXT.nolocal, values)); break;
        }
        answer(c.shown == Shown::Offer ? popUp().noButton() : popUp().okButton());
        if (c.answer == Answer::NoServer) server().start();
        if (c.answer == Answer::Late) {
            // The answer that comes after the time-out finds nobody waiting.
            server().release();
            seconds(1);
            EXPECT_FALSE(popUp().isOpen());
        }
        EXPECT_EQ(login().state(), LoginPopUp::State::Ready);
        EXPECT_TRUE(login().loginButton()->isActive());
        EXPECT_TRUE(login().panel()->pointerChildren);
        EXPECT_EQ(stores({"kesh"}), before);
        EXPECT_EQ(session(), start);
        EXPECT_FALSE(popUp().isOpen());
    }
}

// The first accepted login of a user on this device welcomes them and starts
// a new profile; the next one welcomes them back on the saved profile. The
// session, the records and the last user follow the server's answer.
TEST_F(Login, FirstAndLaterLoginsOnThisDevice) {
    boot();
    openLogin();
    fillLogin("kesh", "drums-123");
    pressLogin();
    EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.welcome, {{"firstname", "Kesh"}, {"lastname", "Beat"}}));
    EXPECT_TRUE(ServerInterface::instance().loggedIn());
    EXPECT_EQ(ServerInterface::instance().key(), server().game().sessionCode("kesh"));
    EXPECT_FALSE(ServerInterface::instance().key().empty());
    EXPECT_EQ(PlayerData::instance().name(), std::optional<std::string>("kesh"));
    EXPECT_EQ(PlayerData::instance().cash(), 500) << "a new profile";
    auto record = nlohmann::json::parse(rt::KeyValueStore::instance().get("userDatabase", "kesh").value_or("null"));
    EXPECT_EQ(record.value("firstname", ""), "Kesh");
    EXPECT_FALSE(record.contains("password")) << "never the password itself";
    EXPECT_TRUE(UserRecords::checkUserPassword("kesh", "drums-123"));
    EXPECT_EQ(UserRecords::getLastUser()->username, "kesh");
    answer(popUp().okButton());
    ASSERT_TRUE(h().waitForSwitch());
    ASSERT_TRUE(map()) << "the login ends on the map";
    EXPECT_TRUE(map()->showsDay()) << "with the day banner";
    PlayerData::instance().setCash(777);

    // Switch user brings the title back, logged out.
    ServerInterface::instance().setLoggedIn(false);
    TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
    ASSERT_TRUE(h().waitForSwitch());
    openLogin();
    EXPECT_EQ(login().userField()->text(), "kesh") << "the last user's name";
    EXPECT_EQ(login().passwordField()->text(), "") << "never the password";
    login().passwordField()->setText("drums-123");
    pressLogin();
    EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.wback, {{"firstname", "Kesh"}, {"lastname", "Beat"}}));
    EXPECT_EQ(PlayerData::instance().cash(), 777) << "the saved profile";
    EXPECT_TRUE(ServerInterface::instance().loggedIn());

    // The name as the server spells it is the one remembered, with the server's count.
    ServerInterface::instance().setLoggedIn(false);
    answer(popUp().okButton());
    ASSERT_TRUE(h().waitForSwitch());
    TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
    ASSERT_TRUE(h().waitForSwitch());
    openLogin();
    server().answerNext({200, R"({"success":"1","data":{"account":{"user":{"username":"Kesh_B","first_name":"<i>K</i>",)"
                              R"("last_name":"vtStr030"},"assignment":{"count":"2"},"session_code":"c0de"}}})"});
    fillLogin("kesh", "drums-123");
    pressLogin();
    EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.welcome, {{"firstname", "<i>K</i>"}, {"lastname", "vtStr030"}}))
        << "the server's names drawn as text";
    EXPECT_EQ(session(), (Session{true, "c0de", 2}));
    EXPECT_EQ(UserRecords::getLastUser()->username, "Kesh_B");
    EXPECT_EQ(PlayerData::instance().name(), std::optional<std::string>("Kesh_B"));
    answer(popUp().okButton());
    ASSERT_TRUE(h().waitForSwitch());
    TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
    ASSERT_TRUE(h().waitForSwitch());
    openLogin();
    EXPECT_EQ(login().userField()->text(), "Kesh_B");
}

// With the server out of reach the offline start is offered only when a
// record of exactly the typed name holds a verifier the typed password
// passes; an old record with the password in plain passes with it and is
// stored with a verifier from then on.
TEST_F(Login, AGreetingLeavesNoBlankWhereANameIsMissing) {
    struct Case {
        const char* language;
        const char* id;
        std::string first, last, expected;
    };
    const Case cases[] = {
        {"English", LoginPopUp::TEXT.welcome, "ben", "", "Welcome, ben! Let's make some music!"},
        {"English", LoginPopUp::TEXT.wback, "", "Strum", "Welcome back, Strum!"},
        {"English", LoginPopUp::TEXT.welcome, "Tev", "Strum", "Welcome, Tev Strum! Let's make some music!"},
        {"English", LoginPopUp::TEXT.offline, "", "",
         "Hi! You are playing offline. Your progress is saved on this device."},
        {"Korean", LoginPopUp::TEXT.welcome, "ben", "", "환영해요, ben 님! 함께 음악을 만들어요!"},
        {"Cantonese", LoginPopUp::TEXT.welcome, "ben", "", "歡迎你，ben！一齊玩音樂啦！"},
        {"English", LoginPopUp::TEXT.welcome, "Mary  Ann", "", "Welcome, Mary  Ann! Let's make some music!"},
    };
    boot();
    const std::string before = Localization::LANGUAGE();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.first + "/" + c.last);
        Localization::setLanguage(c.language);
        EXPECT_EQ(LoginPopUp::greeting(c.id, c.first, c.last), c.expected);
    }
    Localization::setLanguage(before);
}

TEST_F(Login, OfflineStartOnlyWithAMatchingVerifier) {
    struct Case {
        const char* what;
        const char* record;  // the stored "kesh" entry, verbatim; null: one made with the password "drums-123"
        const char* name;
        const char* password;
        bool offered;
    } cases[] = {
        {"right password", nullptr, "kesh", "drums-123", true},
        {"wrong password", nullptr, "kesh", "drums-12", false},
        {"letter case of the name", nullptr, "Kesh", "drums-123", false},
        {"no record of that name", nullptr, "yenna", "tamb-456", false},
        {"old plain record", R"({"firstname":"Kesh","lastname":"Beat","password":"old-pw"})", "kesh", "old-pw", true},
        {"old plain record, wrong", R"({"firstname":"Kesh","lastname":"Beat","password":"old-pw"})", "kesh", "old-p", false},
        {"broken verifier", R"({"firstname":"Kesh","lastname":"Beat","passwordVerifier":"$argon2id$junk"})", "kesh", "x", false},
        {"empty record", R"({})", "kesh", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot(960, 640, "", "offline");
        if (c.record)
            rt::KeyValueStore::instance().set("userDatabase", "kesh", c.record);
        else
            UserRecords::addUserInfo("kesh", "drums-123", "Kesh", "Beat");
        openLogin();
        server().stop();
        fillLogin(c.name, c.password);
        pressLogin();
        const LValues values{{"username", c.name}, {"message", t(zandrel::SharedText::NOT_CONNECTED)}};
        if (!c.offered) {
            EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.nolocal, values));
            server().start();
            continue;
        }
        EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.offuser, values));
        answer(popUp().yesButton());
        EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.offline, {{"firstname", "Kesh"}, {"lastname", "Beat"}}));
        EXPECT_EQ(UserRecords::getLastUser()->username, "kesh");
        EXPECT_EQ(PlayerData::instance().name(), std::optional<std::string>("kesh"));
        auto stored = nlohmann::json::parse(rt::KeyValueStore::instance().get("userDatabase", "kesh").value_or("null"));
        EXPECT_FALSE(stored.contains("password")) << "the plain password is gone";
        EXPECT_EQ(stored.value("passwordVerifier", "").rfind("$argon2id$", 0), 0u) << stored.dump();
        answer(popUp().okButton());
        ASSERT_TRUE(h().waitForSwitch());
        ASSERT_TRUE(map());
        EXPECT_TRUE(map()->showsDay());
        EXPECT_FALSE(ServerInterface::instance().loggedIn());
        EXPECT_EQ(ServerInterface::instance().key(), "");
        server().start();
    }
}

// An entry of the last user from before, with a password, fills in the name
// only and is written back without the password.
TEST_F(Login, AnOldLastUserEntryLosesItsPassword) {
    boot();
    rt::KeyValueStore::instance().set("lastUser", "lastUser", R"({"username":"kesh","password":"drums-123"})");
    openLogin();
    EXPECT_EQ(login().userField()->text(), "kesh");
    EXPECT_EQ(login().passwordField()->text(), "");
    EXPECT_EQ(nlohmann::json::parse(rt::KeyValueStore::instance().get("lastUser", "lastUser").value_or("null")),
              nlohmann::json({{"username", "kesh"}}));
    EXPECT_FALSE(UserRecords::getLastUser()->password) << "kept nowhere else either";
}

// Two guest starts in a row both begin on a new profile; a guest is never
// logged in and leaves no record; No on the question goes back to the form.
TEST_F(Login, EveryGuestStartBeginsANewProfile) {
    boot();
    openLogin();
    const auto records = [] { return std::make_pair(rt::KeyValueStore::instance().keys("userDatabase"),
                                                    rt::KeyValueStore::instance().keys("lastUser")); };
    const auto before = records();
    tapObject(*login().guestButton());
    EXPECT_EQ(popUpText(), t(LoginPopUp::TEXT.unable));
    answer(popUp().noButton());
    EXPECT_EQ(login().state(), LoginPopUp::State::Ready);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tapObject(*login().guestButton());
        popUpText();
        answer(popUp().yesButton());
        ASSERT_TRUE(h().waitForSwitch());
        ASSERT_TRUE(map());
        EXPECT_TRUE(map()->showsDay());
        PlayerData& p = PlayerData::instance();
        EXPECT_TRUE(p.isGuest());
        EXPECT_EQ(p.cash(), 500);
        EXPECT_EQ(p.currentDay(), 1);
        EXPECT_FALSE(ServerInterface::instance().loggedIn());
        EXPECT_EQ(records(), before);
        p.setCash(9999);
        p.incrementDay();
        TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
        ASSERT_TRUE(h().waitForSwitch());
        openLogin();
    }
}

// The usage events of the title: the tap, a confirmed guest start and a
// confirmed offline start; an online login sends none.
TEST_F(Login, UsageEventsOfEachRoad) {
    auto events = [] {
        std::vector<std::string> out;
        std::ifstream in(rt::Settings::current().dataDir + "/analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.value("category", "") == "startScreen") out.push_back(j.value("action", ""));
        }
        return out;
    };
    boot();
    openLogin();
    EXPECT_EQ(events(), std::vector<std::string>{"start"});
    tapObject(*login().guestButton());
    popUpText();
    answer(popUp().noButton());
    EXPECT_EQ(events(), std::vector<std::string>{"start"}) << "a guest start not confirmed";
    fillLogin("kesh", "drums-123");
    pressLogin();
    popUpText();
    answer(popUp().okButton());
    ASSERT_TRUE(h().waitForSwitch());
    EXPECT_EQ(events(), std::vector<std::string>{"start"}) << "an online login";

    ServerInterface::instance().setLoggedIn(false);
    TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
    ASSERT_TRUE(h().waitForSwitch());
    openLogin();
    server().stop();
    login().passwordField()->setText("drums-123");
    pressLogin();
    popUpText();
    answer(popUp().yesButton());
    popUpText();
    EXPECT_EQ(events(), (std::vector<std::string>{"start", "start", "startOffline"}));
    server().start();
    answer(popUp().okButton());
    ASSERT_TRUE(h().waitForSwitch());
    TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
    ASSERT_TRUE(h().waitForSwitch());
    openLogin();
    tapObject(*login().guestButton());
    popUpText();
    answer(popUp().yesButton());
    EXPECT_EQ(events(), (std::vector<std::string>{"start", "start", "startOffline", "start", "guest"}));
}

}  // namespace
}  // namespace zandrel::testing

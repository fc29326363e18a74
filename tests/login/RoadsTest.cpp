// The roads into the game end to end, against the loopback game server, with
// a screenshot of every state they pass: a new player registers, logs in and
// reaches the map; a guest; an offline start with the server stopped; the
// login in Thai and Khmer.
#include "LoginFixture.hpp"
#include "NewPlayer.hpp"
#include "lprintf.hpp"
#include "screens/map/MapMenuPopUp.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/Tutorial.hpp"
#include "runtime/input/InputRouter.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"

namespace zandrel::testing {
namespace {

// Drives whole player journeys through the title, login, registration form and map by tapping and
// typing, then checks pop-up texts, the login state and player data. Each pass calls boot for one
// screen size, and most steps depend on the state the step before left: filled fields, a stopped
// server, the cash in the profile. ServerInterface and PlayerData are shared singletons, so values
// set on one screen are read back after a switch to another. An action that changes screens must
// be followed by waitForSwitch before title(), login() or map() is used again.
class Roads : public LoginFixture {
protected:
    std::string menuAnswer();
    void goOnAsThePlayer(const std::string& name, const std::string& password);
};

// Every test repeats its journey at both sizes, and SCOPED_TRACE adds the size to a failure
// message.
const std::pair<int, int> SIZES[] = {{960, 640}, {1024, 768}};

std::string t(const char* id) { return Localization::getTranslation(id); }

TEST_F(Roads, ANewPlayerRegistersLogsInAndReachesTheMap) {
    for (auto [w, hgt] : SIZES) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        // The second size registers the same NEW_PLAYER again and expects exactly one account on
        // the server, so an account left from the first pass would break it.
        server().reset({});
        boot(w, hgt, "", "road-register");
        ASSERT_TRUE(waitFor([&] { return title() && title()->state() == StartScreen::State::WaitingForTap; }));
        seconds(2.5);
        h().screenshot("title");
        openLogin();
        h().screenshot("login");

        tapObject(*login().registerButton());
        // This reference is used again after the form has been closed and reopened, so it relies
        // on the login keeping the same form object.
        RegistrationPopUp& form = *login().registration();
        ASSERT_TRUE(waitFor([&] { return form.isShown(); }));
        seconds(0.7);
        h().screenshot("registration");
        // The switch stays on after the refused attempt below, so the filled form is sent without
        // tapping it again; a second tap would turn it off.
        tapObject(*form.agreeSwitch());
        tapObject(*form.registerButton());
        popUpText();
        h().screenshot("registration-missing-fields");
        answer(popUp().okButton());

        for (const auto& [field, text] : e2e::NEW_PLAYER) typeInto(*form.field(field), text);
        tapObject(*form.femaleToggle());
        h().screenshot("registration-filled");
        tapObject(*form.registerButton());
        seconds(0.7);
        h().screenshot("registration-sending");
        const std::string accepted = popUpText();
        h().screenshot("registration-accepted");
        ASSERT_EQ(server().registered().size(), 1u);
        // The pair is a copy of what the server stored, so the later logins use the registered
        // credentials and don't depend on the server's container. The size check above must come
        // first, because begin() of an empty container can't be dereferenced.
        const auto [name, password] = *server().registered().begin();
        EXPECT_NE(accepted.find(name), std::string::npos) << accepted;
        answer(popUp().okButton());
        seconds(0.3);
        EXPECT_FALSE(form.isShown());

        // The same details again: the account exists.
        tapObject(*login().registerButton());
        ASSERT_TRUE(waitFor([&] { return form.isShown(); }));
        seconds(0.7);
        for (const auto& [field, text] : e2e::NEW_PLAYER) form.field(field)->setText(text);
        // The reopened form needs its agreement again, unlike the second attempt on a form that
        // stayed open.
        tapObject(*form.agreeSwitch());
        tapObject(*form.registerButton());
        EXPECT_EQ(popUpText(), t(RegistrationPopUp::TEXT.duplicate));
        h().screenshot("registration-duplicate");
        answer(popUp().okButton());
        // The form is still open and filled after the duplicate was refused, so pressing the same
        // button now differs only in the missing server. The server has to be back before the
        // login attempts below, which expect its answers.
        server().stop();
        tapObject(*form.registerButton());
        EXPECT_EQ(popUpText(), t(zandrel::SharedText::NOT_CONNECTED));
        h().screenshot("registration-no-connection");
        answer(popUp().okButton());
        server().start();
        tapObject(*form.closeButton());
        seconds(0.7);
        EXPECT_EQ(login().state(), LoginPopUp::State::Ready);

        // A wrong password, then the right one.
        typeInto(*login().userField(), name);
        // The user exists and only the password is wrong, which must give the general error text
        // and leave the login open for another try.
        typeInto(*login().passwordField(), "not-" + password);
        h().screenshot("login-filled");
        pressLogin();
        EXPECT_EQ(popUpText(), t(zandrel::SharedText::ERROR_OCCURRED));
        h().screenshot("login-refused");
        answer(popUp().okButton());
        // Only the password is replaced; the user name is still in its field from the refused
        // attempt.
        login().passwordField()->setText(password);
        pressLogin();
        EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.welcome, {{"firstname", "Tev"}, {"lastname", "Strum"}}));
        h().screenshot("welcome");
        answer(popUp().okButton());
        ASSERT_TRUE(h().waitForSwitch());
        ASSERT_TRUE(map());
        EXPECT_TRUE(map()->showsDay());
        EXPECT_TRUE(ServerInterface::instance().loggedIn());
        // The client must hold the very session code the server keeps for this player, not just
        // some key.
        EXPECT_EQ(ServerInterface::instance().key(), server().game().sessionCode(name));
        EXPECT_EQ(PlayerData::instance().name(), std::optional<std::string>(name));
        h().screenshot("map");
        // The longer journey runs at 960 x 640 only, and comes last because it leaves this map and
        // changes the account's saved progress.
        if (w == 960) goOnAsThePlayer(name, password);
    }
}

// Waits out the menu's waiting message and returns the answer that follows it.
std::string Roads::menuAnswer() {
    // Upload and download have different waiting texts, and ruling out both lets one helper serve
    // the two requests.
    const std::string up = t(MapMenuPopUp::TEXT.upprogress), down = t(MapMenuPopUp::TEXT.downprogress);
    const auto answered = [&] {
        const PopUpHandler& p = popUp();
        // isOpen is tested first, so the text is read only from an open pop-up.
        return p.isOpen() && p.displayText()->text() != up && p.displayText()->text() != down;
    };
    // This is EXPECT because ASSERT can't be used in a function that returns a value. After a
    // timeout the function carries on and returns whatever text is there.
    EXPECT_TRUE(waitFor(answered));
    seconds(0.7);
    return popUp().displayText()->text();
}

// From the map after the first login: pan and zoom, upload, switch user, log
// in again through the title and download what was uploaded.
void Roads::goOnAsThePlayer(const std::string& name, const std::string& password) {
    seconds(6);  // the day banner and the tutorial's first page
    // The tutorial isn't sure to be open, so its exit is tapped only when it is; the steps below
    // work on the map itself.
    if (map()->tutorial()->isOpen()) {
        ASSERT_TRUE(h().tapNamed("tutorialExit"));
        seconds(1);
    }
    const auto& m = map()->mapContainer();
    const double x0 = m->x;
    h().drag(h().design(600, 400), h().design(300, 250), 20);
    seconds(1);
    EXPECT_NE(m->x, x0);
    // The point 480, 320 is the middle of a 960 x 640 screen, the one size this function is called
    // with.
    h().app().input().zoom(480, 320, 0.6);
    h().frames(2);
    EXPECT_LT(m->scaleX, 1);
    h().screenshot("map-panned-zoomed");

    // This amount marks the uploaded copy, so it must be set before the upload. It is later
    // replaced by 7, and finding 4321 again at the end shows that the download overwrote the local
    // profile.
    PlayerData::instance().setCash(4321);
    ASSERT_TRUE(h().tapNamed("menuButton"));
    seconds(0.7);
    h().screenshot("map-menu");
    ASSERT_TRUE(h().tapNamed("upload"));
    popUpText();
    answer(popUp().yesButton());
    EXPECT_EQ(menuAnswer(), t(MapMenuPopUp::TEXT.upsuccess));
    answer(popUp().okButton());

    // The menu is still there once the answer is closed, so switchUser is tapped without opening
    // it again.
    ASSERT_TRUE(h().tapNamed("switchUser"));
    ASSERT_TRUE(h().waitForSwitch());
    ASSERT_TRUE(title());
    EXPECT_FALSE(ServerInterface::instance().loggedIn());
    openLogin();
    EXPECT_EQ(login().userField()->text(), name);  // the last user, name only
    login().passwordField()->setText(password);
    pressLogin();
    popUpText();
    answer(popUp().okButton());
    ASSERT_TRUE(h().waitForSwitch());
    ASSERT_TRUE(map());
    EXPECT_TRUE(ServerInterface::instance().loggedIn());

    // Without a different local amount, the profile on the device could still hold 4321 and the
    // final check would pass with nothing downloaded.
    PlayerData::instance().setCash(7);
    seconds(6);
    ASSERT_TRUE(h().tapNamed("menuButton"));
    seconds(0.7);
    ASSERT_TRUE(h().tapNamed("download"));
    popUpText();
    answer(popUp().yesButton());
    const std::string question = menuAnswer();
    EXPECT_NE(question.find(name), std::string::npos) << question;
    h().screenshot("download-question");
    // The first yes sent the request; this one accepts the overwrite, which loads the map anew, so
    // map() is fetched again after the switch.
    answer(popUp().yesButton());
    ASSERT_TRUE(h().waitForSwitch());
    ASSERT_TRUE(map());
    EXPECT_EQ(PlayerData::instance().cash(), 4321);
    h().screenshot("after-download");
}

TEST_F(Roads, AGuestReachesTheMap) {
    for (auto [w, hgt] : SIZES) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        boot(w, hgt, "", "road-guest");
        openLogin();
        tapObject(*login().guestButton());
        // Playing as a guest is first put as a question, and the map is loaded only after yes.
        EXPECT_EQ(popUpText(), t(LoginPopUp::TEXT.unable));
        h().screenshot("guest-question");
        answer(popUp().yesButton());
        ASSERT_TRUE(h().waitForSwitch());
        ASSERT_TRUE(map());
        EXPECT_TRUE(map()->showsDay());
        EXPECT_FALSE(ServerInterface::instance().loggedIn());
        EXPECT_TRUE(PlayerData::instance().isGuest());
        EXPECT_TRUE(server().seen().empty()) << "a guest asks the server nothing";
    }
}

// A player who logged in here before plays on with the server stopped.
TEST_F(Roads, AnOfflineStartWithTheServerStopped) {
    for (auto [w, hgt] : SIZES) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hgt));
        boot(w, hgt, "", "road-offline");
        openLogin();
        fillLogin("yenna", "tamb-456");
        pressLogin();
        popUpText();
        answer(popUp().okButton());
        ASSERT_TRUE(h().waitForSwitch());
        // The amount is a mark on the local profile: the offline start at the end must bring back
        // 640, with no server to get it from.
        PlayerData::instance().setCash(640);
        // Back at the title, as switch user does, and in again online.
        auto backToTitle = [&] {
            ServerInterface::instance().setLoggedIn(false);
            TransitionScreen::instance().loadNextScreen(std::make_shared<StartScreen>());
            ASSERT_TRUE(h().waitForSwitch());
        };
        backToTitle();
        openLogin();
        login().passwordField()->setText("tamb-456");
        pressLogin();
        // This is a repeated login, so the text is wback, where the newly registered player above
        // gets welcome.
        EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.wback, {{"firstname", "Yenna"}, {"lastname", "Jingle"}}));
        h().screenshot("welcome-back");
        answer(popUp().okButton());
        ASSERT_TRUE(h().waitForSwitch());
        backToTitle();

        // The server stops only after two online logins, so this device already knows the player
        // when the login has to do without it.
        server().stop();
        openLogin();
        // One character short of the right password: with no server to ask, the login must still
        // notice the mismatch and offer no offline game.
        login().passwordField()->setText("tamb-45");
        pressLogin();
        EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.nolocal, {{"username", "yenna"}, {"message", t("vtStr103")}}));
        h().screenshot("offline-no-match");
        answer(popUp().okButton());
        login().passwordField()->setText("tamb-456");
        pressLogin();
        // User and message are the same as in the refusal, but the matching password selects the
        // text that offers an offline start. Yes leads to one more notice, and its OK starts the
        // switch to the map.
        EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.offuser, {{"username", "yenna"}, {"message", t("vtStr103")}}));
        h().screenshot("offline-offer");
        answer(popUp().yesButton());
        EXPECT_EQ(popUpText(), lprintf(LoginPopUp::TEXT.offline, {{"firstname", "Yenna"}, {"lastname", "Jingle"}}));
        h().screenshot("offline-notice");
        answer(popUp().okButton());
        ASSERT_TRUE(h().waitForSwitch());
        ASSERT_TRUE(map());
        EXPECT_TRUE(map()->showsDay());
        EXPECT_FALSE(ServerInterface::instance().loggedIn());
        EXPECT_EQ(PlayerData::instance().cash(), 640) << "the profile saved on this device";
        // The next size begins with an online login, so the server must be running again.
        server().start();
    }
}

// The login, its pop-ups and the form in the two languages with the most
// demanding scripts.
TEST_F(Roads, TheLoginInThaiAndKhmer) {
    for (const char* language : {"Thai", "Khmer"}) {
        for (auto [w, hgt] : SIZES) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(w) + "x" + std::to_string(hgt));
            boot(w, hgt, language, std::string("road-") + language);
            openLogin();
            h().screenshot("login");
            // The labels are looked up by their text constants, which serve as node names whatever
            // language is shown.
            for (const auto& label : {LoginPopUp::USER_FIELD.text, LoginPopUp::PASSWORD_FIELD.text}) {
                auto text = login().panel()->descendantByName(label);
                ASSERT_TRUE(text);
                const rt::Rect r = text->getBounds(login().panel().get());
                const double sf = GlobalUtil::instance().scaleFactor;
                // The x is measured from the panel's own origin and the limit grows with the scale
                // factor: at a factor of 2 a label may start at -590 but not at -610.
                EXPECT_GE(r.x, -300 * sf) << label << " stays on the panel";
            }
            typeInto(*login().userField(), "kesh");
            typeInto(*login().passwordField(), "nope");
            pressLogin();
            // The wording isn't compared in this test; the screenshots record how each script is
            // laid out.
            popUpText();
            h().screenshot("login-refused");
            answer(popUp().okButton());
            tapObject(*login().registerButton());
            ASSERT_TRUE(waitFor([&] { return login().registration()->isShown(); }));
            seconds(0.7);
            h().screenshot("registration");
            tapObject(*login().registration()->closeButton());
            seconds(0.7);
            fillLogin("kesh", "drums-123");
            pressLogin();
            popUpText();
            h().screenshot("welcome");
        }
    }
}

}  // namespace
}  // namespace zandrel::testing

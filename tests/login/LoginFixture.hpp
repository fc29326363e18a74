#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Harness.hpp"
#include "LoginServer.hpp"
#include "assignments/AssignmentManager.hpp"
#include "player/PlayerData.hpp"
#include "quorvengine/Localization.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/start/LoginPopUp.hpp"
#include "screens/start/RegistrationPopUp.hpp"
#include "screens/start/StartScreen.hpp"
#include "server/ServerInterface.hpp"

namespace zandrel::testing {

// The game booted headless against the test program's loopback server, up
// to the login pop-up, with helpers that play it like a player.
class LoginFixture : public ::testing::Test {
protected:
    static constexpr uint32_t KEY_ENTER = 13;

    void SetUp() override {
        server().reset({{"kesh", "drums-123", "Kesh", "Beat"}, {"yenna", "tamb-456", "Yenna", "Jingle"}});
    }
    void TearDown() override {
        server().release();
        harness.reset();
    }

    static LoginServer& server() { return LoginServer::get(); }

    // `name` prefixes the screenshots and names the data directory; by default the test's own name, so
    // that tests running side by side never share one.
    e2e::Harness& boot(int width = 960, int height = 640, const std::string& language = "", std::string name = "") {
        if (name.empty()) name = std::string("login-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        harness.reset();
        harness = std::make_unique<e2e::Harness>(e2e::Harness::Options{.width = width,
                                                                        .height = height,
                                                                        .language = language,
                                                                        .name = name,
                                                                        .serverUrl = server().baseUrl(),
                                                                        .caFile = server().caFile(),
                                                                        .signSalt = LOGIN_SALT,
                                                                        .signSeparator = LOGIN_SEPARATOR});
        // Every run starts logged out (the game's client is made once a
        // program, on the settings the first harness gave it).
        ServerInterface::instance().setLoggedIn(false);
        AssignmentManager::instance().assignmentCount = 0;
        return *harness;
    }
    e2e::Harness& h() { return *harness; }

    std::shared_ptr<StartScreen> title() const { return std::dynamic_pointer_cast<StartScreen>(harness->currentScreen()); }
    std::shared_ptr<MapScreen> map() const { return std::dynamic_pointer_cast<MapScreen>(harness->currentScreen()); }
    LoginPopUp& login() const { return *title()->login(); }
    static PopUpHandler& popUp() { return PopUpHandler::instance(); }

    // Steps frames (with a little real time for the network thread) until the condition holds.
    bool waitFor(const std::function<bool()>& condition, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (condition()) return true;
            harness->step(16);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return condition();
    }
    void seconds(double s) { harness->frames(static_cast<int>(s * 1000 / 16) + 1); }

    // From the boot to the ready login panel.
    void openLogin() {
        ASSERT_TRUE(waitFor([&] { return title() && title()->state() == StartScreen::State::WaitingForTap; }));
        const rt::Point centre = harness->design(480, 320);
        harness->tap(centre);
        ASSERT_TRUE(title()->login());
        // The panel rises in after half a second.
        seconds(1.4);
        ASSERT_EQ(login().state(), LoginPopUp::State::Ready);
    }

    void tapObject(const rt::DisplayObject& o) {
        const rt::Rect r = o.getBounds(nullptr);
        harness->tap({r.x + r.width / 2, r.y + r.height / 2});
    }
    void typeInto(InputText& field, const std::string& text) {
        tapObject(field);
        harness->type(text);
        harness->key(KEY_ENTER);
    }
    void fillLogin(const std::string& name, const std::string& password) {
        login().userField()->setText(name);
        login().passwordField()->setText(password);
    }
    void pressLogin() { tapObject(*login().loginButton()); }

    // The text of the pop-up with buttons, once it has opened (and grown).
    std::string popUpText() {
        auto answerable = [] {
            const PopUpHandler& p = popUp();
            return p.isOpen() && ((p.okButton() && p.okButton()->stage()) || (p.yesButton() && p.yesButton()->stage()));
        };
        if (!waitFor(answerable)) return "<no pop-up>";
        seconds(0.7);
        return popUp().displayText()->text();
    }
    void answer(const PopUpButtonPtr& button) {
        ASSERT_TRUE(button && button->stage()) << "the button is not on the screen";
        tapObject(*button);
        seconds(0.6);
    }

    // The contents of the device-wide stores and of the profile stores of these names.
    static std::map<std::string, std::string> stores(std::initializer_list<std::string> users = {}) {
        std::map<std::string, std::string> out;
        rt::KeyValueStore& kv = rt::KeyValueStore::instance();
        std::vector<std::string> names{"userDatabase", "lastUser", "guest"};
        for (const auto& u : users) names.push_back(PlayerData::storeName(u));
        for (const auto& store : names)
            for (const auto& key : kv.keys(store)) out[store + "/" + key] = kv.get(store, key).value_or("");
        return out;
    }

    std::unique_ptr<e2e::Harness> harness;
};

}  // namespace zandrel::testing

#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/SharedText.hpp"
#include "screens/misc/InputText.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "server/ServerReply.hpp"

namespace zandrel {

class RegistrationPopUp;

// The panel the title opens: log in online, start offline on a profile kept
// on this device, play as a guest, or open the registration form. Every road
// that starts a game ends on the town map with its day banner.
class LoginPopUp {
public:
    // The panel and its pieces, places in design units from its centre; a
    // field's text is the label left of it.
    static constexpr PanelPiece PANEL{"loginPanel", "MapPopUpBG"};
    static constexpr PanelPiece USER_FIELD{"userName", "StartInputBack", 60, -105, "vtStr535"};
    static constexpr PanelPiece PASSWORD_FIELD{"password", "StartInputBack", 60, -30, "vtStr353"};
    static constexpr PanelPiece LOGIN_BUTTON{"login", "StartLoginBack", 0, 55, "vtStr284"};
    static constexpr PanelPiece REGISTER_BUTTON{"register", "StartRegisterBack", -105, 140, SharedText::REGISTER};
    static constexpr PanelPiece GUEST_BUTTON{"guest", "StartGuestBack", 105, 140, "vtStr374"};
    static constexpr int MAX_CHARS = 20;

    static constexpr struct {
        const char *welcome, *wback, *offline, *offuser, *nolocal, *unable;
    } TEXT{.welcome = "vtStr543", .wback = "vtStr541", .offline = "vtStr475", .offuser = "vtStr473",
           .nolocal = "vtStr335", .unable = "vtStr567"};
    // A greeting with the user's names; a name the user has not given takes
    // the blank beside it along ("Welcome, ben!", not "Welcome, ben !").
    static std::string greeting(const char* id, const std::string& firstName, const std::string& lastName);

    // The buttons' tags.
    enum Tag { LOGIN, REGISTER, GUEST };

    // What the panel is doing, for the tests.
    enum class State { Ready, Busy, Leaving, Removed };

    LoginPopUp();
    ~LoginPopUp();
    LoginPopUp(const LoginPopUp&) = delete;
    LoginPopUp& operator=(const LoginPopUp&) = delete;

    // Dims `parent`, lets the panel rise into the centre with its controls
    // active, and fills in the last user's name.
    void show(rt::Container& parent);
    void remove();

    State state() const { return _state; }
    const std::shared_ptr<rt::Container>& panel() const { return _panel; }
    const InputTextPtr& userField() const { return _user; }
    const InputTextPtr& passwordField() const { return _password; }
    const PopUpButtonPtr& loginButton() const { return _login; }
    const PopUpButtonPtr& registerButton() const { return _register; }
    const PopUpButtonPtr& guestButton() const { return _guest; }
    const std::unique_ptr<RegistrationPopUp>& registration() const { return _registration; }

private:
    void enableAll();
    void disableAll();
    void onButton(Button& button);
    void onLogin();
    void onLoginReply(const std::string& typedName, const std::string& typedPassword, const LoginReply& reply);
    void acceptLogin(const std::string& typedPassword, const LoginReply& reply);
    // The login did not go through: offer the offline start when the typed
    // name and password match a user record of this device.
    void offerOffline(const std::string& typedName, const std::string& typedPassword, const std::string& message);
    void startOffline(const std::string& typedName);
    void onGuest();
    void startGuest();
    void onRegister();
    void onPolicy(unsigned status, const std::optional<std::string>& text);
    void goToMap();
    // A reply's handler, dropped when the panel is removed before it comes.
    template <typename F>
    auto whileAlive(F f);

    std::shared_ptr<rt::Container> _panel;
    std::shared_ptr<rt::Container> _background;
    InputTextPtr _user;
    InputTextPtr _password;
    PopUpButtonPtr _login;
    PopUpButtonPtr _register;
    PopUpButtonPtr _guest;
    std::unique_ptr<RegistrationPopUp> _registration;
    rt::Container* _parent = nullptr;
    State _state = State::Ready;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace zandrel

/*
 * Builds the start panel with its name and password fields and three buttons, and carries the
 * player from there to the map. An online login that gets no usable answer falls back to an
 * offline start checked against the local user records; guest play goes to the map after a
 * confirmation, and registration first fetches the policy text. One state value guards the flow:
 * Ready accepts presses, Busy covers a pending request or question, Leaving the way to the map,
 * and Removed is final. Replies and pop-up answers come back through whileAlive, so they do
 * nothing once the panel is removed. show() must run before a button can act, because it sets the
 * parent that the notices are shown on.
 */
#include "screens/start/LoginPopUp.hpp"

#include "achievements/AchievementReference.hpp"
#include "assignments/AssignmentManager.hpp"
#include "lprintf.hpp"
#include "player/PlayerData.hpp"
#include "player/UserRecords.hpp"
#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/map/MapScreen.hpp"
#include "screens/misc/Overlay.hpp"
#include "screens/misc/PopUpHandler.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "screens/start/RegistrationPopUp.hpp"
#include "server/ServerInterface.hpp"

namespace zandrel {

namespace {

// The fields' labels: size, gap to their field and the margin they keep
// inside the panel art (design units), and ink.
struct LabelLook {
    double size, gap, margin;
    uint32_t ink;
};
constexpr LabelLook LABEL{.size = 26, .gap = 12, .margin = 10, .ink = 0x2B2140};
// The panel rises into the centre after a delay.
constexpr double RISE_DELAY = 0.5;
constexpr double RISE_SECONDS = 0.7;

double sf() { return GlobalUtil::instance().scaleFactor; }

BitmapSequenceItemPtr picture(const char* art) {
    auto clip = rt::ArtLibrary::load(art);
    return BitmapSequenceConverter::convertSpriteToBitmapSequenceItem(*clip, sf(), sf());
}

}  // namespace

// Wraps a callback that captures this. The weak pointer does not keep the flag alive, so there are
// two ways to be skipped: the lock fails once the object is destroyed, and the flag reads false
// after remove(). The generic parameters let one wrapper serve callbacks without arguments as well
// as the server's status and text.
template <typename F>
auto LoginPopUp::whileAlive(F f) {
    return [alive = std::weak_ptr<bool>(_alive), f = std::move(f)](auto&&... args) {
        if (auto live = alive.lock(); live && *live) f(std::forward<decltype(args)>(args)...);
    };
}

LoginPopUp::LoginPopUp() {
    const double s = sf();
    _panel = std::make_shared<rt::Container>();
    _panel->name = PANEL.name;
    _background = ScreenLayout::picture(PANEL.art, s, false);
    _panel->addChild(_background);

    // The input is placed first because its label is positioned from the input's x and width. At
    // scale 1, an input at x 0 that is 200 wide with a label 80 wide puts the label at 0 - 100 -
    // 12 - 40 = -152, leaving the gap of 12 between their edges.
    auto field = [&](const PanelPiece& piece, bool masked, std::optional<std::string> only) {
        auto input = std::make_shared<InputText>(picture(piece.art), masked, MAX_CHARS, std::move(only));
        ScreenLayout::put(*input, piece);
        _panel->addChild(input);
        auto text = std::make_shared<TextDisplay>(piece.text, LABEL.size, LABEL.ink, s, 0.7, false);
        text->name = piece.text;
        text->x = input->x - input->width() / 2 - LABEL.gap * s - text->width() / 2;
        text->y = input->y;
        _panel->addChild(text);
        Localization::fixAlignment(*text, *_background, LABEL.margin * s);
        return input;
    };
    // The name is held to the input's default character set; the password is masked and passes no
    // restriction.
    _user = field(USER_FIELD, false, std::string(InputText::DEFAULT_RESTRICT));
    _password = field(PASSWORD_FIELD, true, std::nullopt);

    auto button = [&](const PanelPiece& piece, Tag tag) {
        auto b = std::make_shared<PopUpButton>(piece.art, piece.text, s, [this](Button& pressed) { onButton(pressed); },
                                               tag);
        ScreenLayout::put(*b, piece);
        _panel->addChild(b);
        return b;
    };
    _login = button(LOGIN_BUTTON, LOGIN);
    _register = button(REGISTER_BUTTON, REGISTER);
    _guest = button(GUEST_BUTTON, GUEST);

    _registration = std::make_unique<RegistrationPopUp>();
}

// Safe to run after an explicit remove(), which returns at once when the state is already Removed.
LoginPopUp::~LoginPopUp() { remove(); }

void LoginPopUp::show(rt::Container& parent) {
    if (_state == State::Removed) return;
    _parent = &parent;
    Overlay::show(parent, _panel);
    parent.addChild(_panel);

    const GlobalUtil& g = GlobalUtil::instance();
    const rt::Rect own = _panel->getBounds(_panel.get());
    _panel->x = g.fullScreenWidth / 2.0;
    // The start position is half the panel's height below the screen's bottom edge: with a screen
    // 768 high and a panel 400 high, y runs from 968 to 384.
    _panel->y = g.fullScreenHeight + own.height / 2;
    _panel->alpha = 0;
    rt::Tween::to(_panel, RISE_SECONDS, {{rt::Prop::Y, g.fullScreenHeight / 2.0}, {rt::Prop::Alpha, 1}},
                  {.delay = RISE_DELAY, .ease = rt::Ease::BackOut});
    // The form is enabled straight away, not when the rise ends.
    enableAll();

    // The form keeps the name alone; an entry from before that still holds a
    // password is written back without it.
    if (auto last = UserRecords::getLastUser()) {
        _user->setText(last->username);
        if (last->password) UserRecords::setLastUser(last->username);
    }
    _password->setText("");
}

// The way back from Busy to Ready, used by the callbacks that end an attempt without leaving the
// form.
void LoginPopUp::enableAll() {
    _panel->pointerChildren = true;
    for (const auto& b : {_login, _register, _guest}) b->activate();
    for (const auto& f : {_user, _password}) f->activate();
    _state = State::Ready;
}

// Called before a request or question goes out, so a second press cannot start another one while
// the first is pending.
void LoginPopUp::disableAll() {
    _panel->pointerChildren = false;
    for (const auto& b : {_login, _register, _guest}) b->deactivate();
    for (const auto& f : {_user, _password}) f->deactivate();
    _state = State::Busy;
}

void LoginPopUp::onButton(Button& button) {
    if (_state != State::Ready) return;
    switch (button.tag) {
        case LOGIN: onLogin(); break;
        case REGISTER: onRegister(); break;
        case GUEST: onGuest(); break;
        default: break;
    }
}

// --- Online login ---

void LoginPopUp::onLogin() {
    const std::string name = _user->text(), password = _password->text();
    // With either field empty nothing is sent and the state stays Ready, so the player can go on
    // typing.
    if (name.empty() || password.empty()) return;
    disableAll();
    // The dimmed panel is the only sign of waiting.
    ServerInterface::instance().login(
        name, password, whileAlive([this, name, password](unsigned status, const std::optional<std::string>& text) {
            onLoginReply(name, password, ServerReply::readLogin(status, text));
        }));
}

// Only a refusal returns straight to the form; every other failure offers the offline start,
// differing just in the message shown.
void LoginPopUp::onLoginReply(const std::string& typedName, const std::string& typedPassword, const LoginReply& reply) {
    switch (reply.outcome) {
        case ReplyOutcome::ACCEPTED: acceptLogin(typedPassword, reply); return;
        case ReplyOutcome::REFUSED:
            PopUpHandler::instance().showNotification(*_parent, SharedText::ERROR_OCCURRED, whileAlive([this] { enableAll(); }));
            return;
        case ReplyOutcome::OTHER: offerOffline(typedName, typedPassword, reply.msg); return;
        case ReplyOutcome::UNREADABLE:
            offerOffline(typedName, typedPassword, Localization::getTranslation(SharedText::ERROR_OCCURRED));
            return;
        case ReplyOutcome::NO_ANSWER:
        case ReplyOutcome::TOO_LARGE:
        case ReplyOutcome::SERVER_ERROR:
            offerOffline(typedName, typedPassword, Localization::getTranslation(SharedText::noReply(reply.outcome)));
            return;
    }
}

// The records and the profile use the name the server returned, not the typed one. The password is
// the typed one, kept so that a later offline start can be checked against it.
void LoginPopUp::acceptLogin(const std::string& typedPassword, const LoginReply& reply) {
    AssignmentManager::instance().assignmentCount = reply.assignmentCount;
    ServerInterface& server = ServerInterface::instance();
    server.setLoggedIn(true);
    server.setKey(reply.sessionCode);
    // Chosen before the record is written: is this the user's first login here?
    const char* welcome = UserRecords::getUserInfo(reply.username) ? TEXT.wback : TEXT.welcome;
    UserRecords::addUserInfo(reply.username, typedPassword, reply.firstName, reply.lastName);
    UserRecords::setLastUser(reply.username);
    PlayerData::instance().init(reply.username);
    // The names are the server's: shown as written.
    const std::string text = greeting(welcome, reply.firstName, reply.lastName);
    _state = State::Leaving;
    PopUpHandler::instance().showNotification(*_parent, DisplayableText::literal(text),
                                              whileAlive([this] { goToMap(); }));
    // Comes after the session key and the profile are set.
    AchievementReference::instance().processUnpublishedAchievements();
}

// Example with the pattern "Hi first last!": without a first name the marker goes with the blank
// after it, giving "Hi Lee!"; without a last name it goes with the blank before it, giving "Hi
// Ann!"; without both, two passes leave "Hi!".
std::string LoginPopUp::greeting(const char* id, const std::string& firstName, const std::string& lastName) {
    // An absent name is marked, so that only the blank beside it goes, not a blank of the names themselves.
    static constexpr char ABSENT = '\x1F';
    auto given = [](const std::string& name) { return name.empty() ? std::string(1, ABSENT) : name; };
    std::string text = lprintf(id, {{"firstname", given(firstName)}, {"lastname", given(lastName)}});
    // Each pass erases the marker it found, so the loop ends.
    for (size_t at; (at = text.find(ABSENT)) != std::string::npos;) {
        if (at + 1 < text.size() && text[at + 1] == ' ')
            text.erase(at, 2);
        else if (at > 0 && text[at - 1] == ' ')
            text.erase(at - 1, 2);
        else
            text.erase(at, 1);
    }
    return text;
}

// --- Offline start ---

void LoginPopUp::offerOffline(const std::string& typedName, const std::string& typedPassword,
                              const std::string& message) {
    const LValues values{{"username", typedName}, {"message", message}};
    PopUpHandler& popUp = PopUpHandler::instance();
    auto again = whileAlive([this] { enableAll(); });
    // The local password check decides: a match asks whether to start offline, and anything else
    // only shows the message and reopens the form.
    if (UserRecords::checkUserPassword(typedName, typedPassword)) {
        popUp.showConfirmation(*_parent, DisplayableText::literal(lprintf(TEXT.offuser, values)),
                               whileAlive([this, typedName] { startOffline(typedName); }), again);
    } else {
        popUp.showNotification(*_parent, DisplayableText::literal(lprintf(TEXT.nolocal, values)), again);
    }
}

// Unlike an accepted login, this leaves the server session untouched. Without a stored record both
// names are empty, and greeting() closes the gaps.
void LoginPopUp::startOffline(const std::string& typedName) {
    rt::Analytics::event("startScreen", "startOffline");
    const auto info = UserRecords::getUserInfo(typedName);
    UserRecords::setLastUser(typedName);
    PlayerData::instance().init(typedName);
    const std::string text =
        greeting(TEXT.offline, info ? info->firstname : std::string(), info ? info->lastname : std::string());
    _state = State::Leaving;
    PopUpHandler::instance().showNotification(*_parent, DisplayableText::literal(text),
                                              whileAlive([this] { goToMap(); }));
}

// --- Guest play ---

void LoginPopUp::onGuest() {
    // Disabled while the question is open; declining it enables the form again.
    disableAll();
    PopUpHandler::instance().showConfirmation(*_parent, TEXT.unable, whileAlive([this] { startGuest(); }),
                                              whileAlive([this] { enableAll(); }));
}

void LoginPopUp::startGuest() {
    rt::Analytics::event("startScreen", "guest");
    PlayerData& profile = PlayerData::instance();
    // Every guest game starts from a new profile.
    profile.initGuest();
    // If the new profile cannot be reset, the player is told and stays on the form instead of
    // going to the map.
    if (!profile.resetData()) {
        PopUpHandler::instance().showNotification(*_parent, SharedText::UNSAVED, whileAlive([this] { enableAll(); }));
        return;
    }
    _state = State::Leaving;
    goToMap();
}

// --- Registration ---

void LoginPopUp::onRegister() {
    // The registration form opens only once the policy has arrived, so the panel stays disabled
    // until onPolicy() has its reply.
    disableAll();
    ServerInterface::instance().getRegistrationInfo(whileAlive(
        [this](unsigned status, const std::optional<std::string>& text) { onPolicy(status, text); }));
}

void LoginPopUp::onPolicy(unsigned status, const std::optional<std::string>& text) {
    auto again = whileAlive([this] { enableAll(); });
    PopUpHandler& popUp = PopUpHandler::instance();
    // A failed request is sorted out first, so readPolicy() only sees replies with a success
    // status.
    if (status != RequestHandler::SUCCESS) {
        popUp.showNotification(*_parent, SharedText::noReply(ServerReply::outcome(status, text)), again);
        return;
    }
    auto policy = ServerReply::readPolicy(status, text);
    if (!policy) {
        // The reply itself, as received.
        popUp.showNotification(*_parent, DisplayableText::literal(text.value_or("")), again);
        return;
    }
    // The panel stays disabled beneath the registration form, which receives the callback that
    // enables it again.
    _registration->show(*_parent, again, RegistrationPopUp::cleanPolicy(*policy));
}

// --- Leaving ---

void LoginPopUp::goToMap() {
    _state = State::Leaving;
    Overlay::hide(_panel.get());
    TransitionScreen::instance().loadNextScreen(std::make_shared<MapScreen>(), true);
}

void LoginPopUp::remove() {
    if (_state == State::Removed) return;
    // The state and the alive flag change before anything is torn down, and before the parent is
    // cleared: the guarded callbacks dereference the parent, so a late server reply must find the
    // flag already false.
    _state = State::Removed;
    *_alive = false;
    for (const auto& b : {_login, _register, _guest}) b->remove();
    for (const auto& f : {_user, _password}) f->remove();
    _registration->remove();
    // The entrance tween may still be running when the panel is removed.
    rt::Tween::teardown(*_panel);
    _parent = nullptr;
}

}  // namespace zandrel

#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/SharedText.hpp"
#include "screens/misc/ClickableObject.hpp"
#include "screens/misc/InputText.hpp"
#include "screens/misc/PopUpButton.hpp"
#include "screens/misc/ToggleObject.hpp"
#include "screens/misc/ToggleSwitchObject.hpp"
#include "server/ServerInterface.hpp"

namespace zandrel {

class TextDisplay;

// The form a new player asks the game server for an account with: the
// child's and the parent's details, the policy text and the agreement switch.
// Nothing is stored on the device and nobody is logged in by it.
class RegistrationPopUp {
public:
    static constexpr struct {
        const char *first, *last, *email, *gender, *male, *female, *birthdate, *month, *day, *year, *mandatory;
        const char *pfirst, *plast, *pemail, *read, *regsend, *duplicate, *required;
    } TEXT{.first = "vtStr188", .last = "vtStr269", .email = "vtStr163", .gender = "vtStr207", .male = "vtStr293",
           .female = "vtStr186", .birthdate = "vtStr056", .month = "vtStr314", .day = "vtStr125",
           .year = "vtStr575", .mandatory = "vtStr001", .pfirst = "vtStr351", .plast = "vtStr352",
           .pemail = "vtStr350", .read = "vtStr250", .regsend = "vtStr451", .duplicate = "vtStr014",
           .required = "vtStr260"};

    static constexpr struct {
        const char *background, *input, *monthDay, *year, *gender, *terms, *agree, *send, *exit;
    } ART{.background = "RegistrationBack", .input = "RegistrationInputBack", .monthDay = "MonthDayInputBack",
          .year = "YearInputBack", .gender = "GenderSelectButton", .terms = "TermsBack",
          .agree = "AgreeToTermsButton", .send = "SendRegisterBack", .exit = "RegisterExitBack"};

    static constexpr const char* DUPLICATE_MSG = "Duplicate entry.";
    // The server's refusal starts with a lead of this many characters before the list.
    static constexpr int REFUSAL_LEAD = 34;
    static constexpr const char* MALE = "m";
    static constexpr const char* FEMALE = "f";
    static constexpr double GROW_SECONDS = 0.5;

    // The nine fields, in the order of the form.
    enum Field { FIRST, LAST, EMAIL, MONTH, DAY, YEAR, PARENT_FIRST, PARENT_LAST, PARENT_EMAIL, FIELD_COUNT };
    // The pieces' names, for lookups by name.
    static constexpr struct {
        const char *panel, *registerId, *close, *agree, *male, *female, *policy;
    } NAME{.panel = "registrationPanel", .registerId = "registrationSend", .close = "registrationClose",
           .agree = "registrationAgree", .male = "registrationMale", .female = "registrationFemale",
           .policy = "registrationPolicy"};
    static const std::array<const char*, FIELD_COUNT> FIELD_NAMES;

    // Builds the whole form once, with its input off.
    RegistrationPopUp();
    RegistrationPopUp(const RegistrationPopUp&) = delete;
    RegistrationPopUp& operator=(const RegistrationPopUp&) = delete;

    // Empties the fields, turns the switch off, shows the cleaned policy and
    // grows the panel on `parent`; its input comes on when it has grown.
    void show(rt::Container& parent, std::function<void()> closeCallback, const std::string& policy);
    void enableAll();
    void disableAll();
    void remove();

    // The policy as the server sends it, made ready to show: "+" as spaces,
    // %XX and %uXXXX unescaped, the XML declaration, the policy tag and the
    // CDATA section's marks taken out, line breaks dropped, paragraphs as <br />.
    static std::string cleanPolicy(const std::string& policy);
    // The message for a refusal that lists the missing fields.
    static std::string missingFieldsMessage(const std::string& msg);
    // The request from the texts of the nine fields, the gender and the agreement.
    static ServerInterface::RegistrationForm request(const std::array<std::string, FIELD_COUNT>& texts,
                                                     const std::string& gender, int agreement);
    // A date field's text as a whole decimal number; 0 when it is none.
    static int wholeNumber(const std::string& text);

    bool isShown() const { return _shown; }
    bool inputOn() const;
    const std::string& gender() const { return _gender; }
    int agreement() const { return _agreement; }
    const std::shared_ptr<rt::Container>& panel() const { return _panel; }
    const InputTextPtr& field(Field f) const { return _fields[f]; }
    const PopUpButtonPtr& registerButton() const { return _register; }
    const ClickableObjectPtr& closeButton() const { return _close; }
    const ToggleSwitchObjectPtr& agreeSwitch() const { return _agree; }
    const ToggleObjectPtr& maleToggle() const { return _male; }
    const ToggleObjectPtr& femaleToggle() const { return _female; }
    const std::shared_ptr<rt::TextField>& policyText() const { return _policy; }

private:
    void build();
    // room: the widest a label left of its field may be (0: no limit); a
    // longer one is made smaller.
    void addLabel(const char* id, double x, double y, bool leftOfField, double fieldLeft = 0, bool centred = false,
                  double room = 0);
    void onGender(ToggleObject& chosen);
    void onAgree();
    void onSend();
    void onReply(unsigned status, const std::optional<std::string>& text);
    void close();
    void scrollPolicy(double dy);
    // Shows the policy from `offset` (pixels of the text above the sheet's
    // top), within its range, clipped at the last line that shows whole.
    void showPolicyFrom(double offset);
    // The furthest offset: the top of the first line from which the rest fits.
    double lastPolicyOffset() const;
    // A drag lets go on the nearest line's top, so the top line shows whole too.
    void settlePolicy();
    void endDrag();

    std::shared_ptr<rt::Container> _panel;
    std::shared_ptr<rt::Container> _background;
    std::array<InputTextPtr, FIELD_COUNT> _fields;
    std::shared_ptr<rt::Container> _policyBox;
    std::shared_ptr<rt::TextField> _policy;
    std::shared_ptr<rt::Shape> _policyClip;
    double _policyTop = 0;
    double _policyHeight = 0;
    ToggleObjectPtr _male;
    ToggleObjectPtr _female;
    ToggleSwitchObjectPtr _agree;
    PopUpButtonPtr _register;
    ClickableObjectPtr _close;
    std::vector<rt::Connection> _connections;
    std::vector<rt::Connection> _drag;  // while the policy is dragged
    double _dragY = 0;

    rt::Container* _parent = nullptr;
    std::function<void()> _closeCallback;
    std::string _gender = MALE;
    int _agreement = 0;
    bool _shown = false;
    bool _removed = false;
    // Made false on remove, so that a reply that arrives later touches nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace zandrel

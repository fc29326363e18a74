#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/HubScreen.hpp"
#include "screens/ScreenLayout.hpp"

namespace zandrel {

class TextDisplay;
class LanguageSelector;
class LoginPopUp;

// The title screen, the first screen of every run: the town-square stage,
// the logo, the band and the manager coming in one after another, the prompt
// to tap and the language selector.
class StartScreen : public HubScreen {
public:
    static constexpr const char* LOC_TAPTOSTART = "vtStr497";
    // The toast of a stores database set aside at start, on the first title only.
    static constexpr const char* LOC_STORE_SET_ASIDE = "vtStr605";
    // Whether the title offers the language selector.
    static constexpr bool LANG_SELECTOR = true;

    static constexpr struct {
        const char *background, *logo, *band, *manager;
    } ART{.background = "StartBackground", .logo = "StartSplashLogo", .band = "StartSplashBand",
          .manager = "StartSplashManager"};

    // The pieces' names, for lookups by name.
    static constexpr struct {
        const char *background, *logo, *band, *manager, *tapText, *selector;
    } NAME{.background = "background", .logo = "logo", .band = "band", .manager = "manager", .tapText = "tapText",
           .selector = "languageSelector"};

    // Where the pieces come to rest, back to front; offsets in design units.
    static constexpr LayoutPiece LAYOUT[] = {
        {NAME.background, ART.background, Anchor::Centre, 0, 0, ArtScale::Background},
        {NAME.band, ART.band, Anchor::Bottom, 25, -230},        // right of the centre line, above the bottom
        {NAME.manager, ART.manager, Anchor::Right, -92, 140},   // inside the right edge, below the centre
        {NAME.logo, ART.logo, Anchor::Centre, 0, -150},         // above the centre
    };
    static constexpr double TAP_TEXT_SIZE = 50;
    static constexpr double TAP_TEXT_BOTTOM = 10;  // the tap text's lower edge above the bottom edge
    static constexpr double TAP_TEXT_MAX_WIDTH = 700;
    // The tap text rides on an ink plate, so that it reads over the bunting and the crowd.
    static constexpr double TAP_PLATE_PAD = 6, TAP_PLATE_CORNER = 24, TAP_PLATE_ALPHA = 0.7;
    static constexpr uint32_t TAP_PLATE_RGB = 0x2B2140;
    static constexpr double SELECTOR_MARGIN = 12;  // the language selector in from the top-left corner

    // The tap counts only once the manager has arrived.
    static constexpr double TAP_ACCEPTED_AFTER = 2.7;  // seconds after show
    // The pieces leave at the tap in this time.
    static constexpr double EXIT_SECONDS = 0.5;

    enum class State {
        New,            // before init
        Built,          // init has run
        Entering,       // shown; the entrance runs and a tap does nothing
        WaitingForTap,  // from TAP_ACCEPTED_AFTER on
        LoginShown,     // tapped: the login pop-up is open, the selector gone
        Removed,
    };

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void remove() override;

    State state() const { return _state; }
    // The pieces, for inspection; null before init and after remove.
    std::shared_ptr<rt::Container> background() const { return piece(NAME.background); }
    std::shared_ptr<rt::Container> logo() const { return piece(NAME.logo); }
    std::shared_ptr<rt::Container> band() const { return piece(NAME.band); }
    std::shared_ptr<rt::Container> manager() const { return piece(NAME.manager); }
    const std::shared_ptr<TextDisplay>& tapText() const { return _tapText; }
    const std::shared_ptr<LanguageSelector>& selector() const { return _selector; }
    // The login pop-up, from the tap on.
    const std::shared_ptr<LoginPopUp>& login() const { return _login; }

private:
    std::shared_ptr<rt::Container> piece(const char* name) const;
    void buildTapText();
    void placeTapText();
    void onTap();
    void leave();

    State _state = State::New;
    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<TextDisplay> _tapText;
    std::shared_ptr<LanguageSelector> _selector;
    std::shared_ptr<LoginPopUp> _login;
    rt::Container* _parent = nullptr;
    rt::Connection _tapListener;
    rt::Connection _languageChange;
    // Resting places, in pixels.
    double _bandY = 0;
    double _managerX = 0;
};

}  // namespace zandrel

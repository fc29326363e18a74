#pragma once

#include <memory>
#include <string>

#include "runtime/display/Container.hpp"
#include "runtime/display/EventDispatcher.hpp"
#include "screens/IScreen.hpp"

namespace zandrel {

class TextDisplay;
class LanguageSelector;

// The title screen, the first screen of every run: the town-square stage,
// the logo, the band and the manager coming in one after another, the prompt
// to tap and the language selector.
class StartScreen : public IScreen {
public:
    static constexpr const char* LOC_TAPTOSTART = "vtStr497";
    // The hub music, which every hub screen plays and which goes on between them.
    static constexpr const char* BGM_HUB = "BGMHub";
    // Whether the title offers the language selector.
    static constexpr bool LANG_SELECTOR = true;

    static constexpr const char* ART_BACKGROUND = "StartBackground";
    static constexpr const char* ART_LOGO = "StartSplashLogo";
    static constexpr const char* ART_BAND = "StartSplashBand";
    static constexpr const char* ART_MANAGER = "StartSplashManager";

    // Where the pieces come to rest, in design units.
    static constexpr double LOGO_Y = -150;         // the logo's centre above the screen's centre
    static constexpr double BAND_X = 25;           // the band's centre right of the centre line
    static constexpr double BAND_BOTTOM = 230;     // and above the bottom edge
    static constexpr double MANAGER_RIGHT = 92;    // the manager's centre inside the right edge
    static constexpr double MANAGER_Y = 140;       // and below the screen's centre
    static constexpr double TAP_TEXT_SIZE = 50;
    static constexpr double TAP_TEXT_BOTTOM = 10;  // the tap text's lower edge above the bottom edge
    static constexpr double TAP_TEXT_MAX_WIDTH = 700;

    // The tap counts only once the manager has arrived.
    static constexpr double TAP_ACCEPTED_AFTER = 2.7;  // seconds after show

    enum class State {
        New,            // before init
        Built,          // init has run
        Entering,       // shown; the entrance runs and a tap does nothing
        WaitingForTap,  // from TAP_ACCEPTED_AFTER on
        Removed,
    };

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void pause() override;
    void resume() override;
    void remove() override;

    State state() const { return _state; }
    // The pieces, for inspection; null before init and after remove.
    const std::shared_ptr<rt::Container>& background() const { return _background; }
    const std::shared_ptr<rt::Container>& logo() const { return _logo; }
    const std::shared_ptr<rt::Container>& band() const { return _band; }
    const std::shared_ptr<rt::Container>& manager() const { return _manager; }
    const std::shared_ptr<TextDisplay>& tapText() const { return _tapText; }
    const std::shared_ptr<LanguageSelector>& selector() const { return _selector; }

private:
    // The art rasterised once, its registration point on the container's origin.
    static std::shared_ptr<rt::Container> picture(const std::string& art, double scale, bool snapDown);
    void buildTapText();
    void placeTapText();
    void onTap();

    State _state = State::New;
    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<rt::Container> _background;
    std::shared_ptr<rt::Container> _logo;
    std::shared_ptr<rt::Container> _band;
    std::shared_ptr<rt::Container> _manager;
    std::shared_ptr<TextDisplay> _tapText;
    std::shared_ptr<LanguageSelector> _selector;
    rt::Container* _parent = nullptr;
    rt::Connection _tapListener;
    rt::Connection _languageChange;
    // Resting places, in pixels.
    double _bandY = 0;
    double _managerX = 0;
};

}  // namespace zandrel

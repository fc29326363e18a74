#pragma once

#include <functional>
#include <memory>

#include "runtime/display/Container.hpp"
#include "screens/misc/TextButton.hpp"

namespace zandrel {

// The pause menu: Resume, Restart and Exit over the shared dimmer. One
// showing gives exactly one answer, the pressed button's tag, once the
// panel has shrunk away.
class GameMenuPopUp {
public:
    static constexpr const char* LOC_RESUME = "vtStr413";
    static constexpr const char* LOC_RESTART = "vtStr412";
    static constexpr const char* LOC_EXIT = "vtStr180";
    static constexpr const char* ART_BACK = "GameMenuBack";
    static constexpr const char* ART_BUTTON = "GameMenuButtonBack";
    static constexpr const char* NAME_PANEL = "gameMenu";
    static constexpr const char* NAME_RESUME = "menuResume";
    static constexpr const char* NAME_RESTART = "menuRestart";
    static constexpr const char* NAME_EXIT = "menuExit";
    static constexpr double GROW_SECONDS = 0.5;

    enum Tag { RESUME = 0, RESTART = 1, EXIT = 2 };
    using Callback = std::function<void(int tag)>;

    GameMenuPopUp();
    ~GameMenuPopUp();
    GameMenuPopUp(const GameMenuPopUp&) = delete;
    GameMenuPopUp& operator=(const GameMenuPopUp&) = delete;

    // Opens over `parent`; Restart is active only when `restartAllowed`.
    void show(rt::Container& parent, Callback callback, bool restartAllowed);
    void remove();

    const std::shared_ptr<rt::Container>& main() const { return _main; }
    const std::shared_ptr<TextButton>& resumeButton() const { return _resumeButton; }
    const std::shared_ptr<TextButton>& restartButton() const { return _restartButton; }
    const std::shared_ptr<TextButton>& exitButton() const { return _exitButton; }

private:
    void onPress(Button& button);

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<TextButton> _resumeButton;
    std::shared_ptr<TextButton> _restartButton;
    std::shared_ptr<TextButton> _exitButton;
    Callback _callback;
};

}  // namespace zandrel

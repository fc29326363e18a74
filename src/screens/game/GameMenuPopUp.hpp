#pragma once

#include <array>
#include <functional>
#include <memory>

#include "runtime/display/Container.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/TextButton.hpp"

namespace zandrel {

// The pause menu: Resume, Restart and Exit over the shared dimmer. One
// showing gives exactly one answer, the pressed button's tag, once the
// panel has shrunk away.
class GameMenuPopUp {
public:
    enum Tag { RESUME = 0, RESTART = 1, EXIT = 2 };

    static constexpr PanelPiece PANEL{"gameMenu", "GameMenuBack"};
    static constexpr const char* ART_BUTTON = "GameMenuButtonBack";
    // The buttons top to bottom, by tag.
    static constexpr LabelledButton BUTTONS[] = {
        {"menuResume", "vtStr413"}, {"menuRestart", "vtStr412"}, {"menuExit", "vtStr180"}};
    static constexpr const char* nameOf(Tag tag) { return BUTTONS[tag].name; }
    static constexpr double GROW_SECONDS = 0.5;

    using Callback = std::function<void(int tag)>;

    GameMenuPopUp();
    ~GameMenuPopUp();
    GameMenuPopUp(const GameMenuPopUp&) = delete;
    GameMenuPopUp& operator=(const GameMenuPopUp&) = delete;

    // Opens over `parent`; Restart is active only when `restartAllowed`.
    void show(rt::Container& parent, Callback callback, bool restartAllowed);
    void remove();

    const std::shared_ptr<rt::Container>& main() const { return _main; }
    const std::shared_ptr<TextButton>& button(Tag tag) const { return _buttons[tag]; }

private:
    void onPress(Button& button);

    std::shared_ptr<rt::Container> _main;
    std::array<std::shared_ptr<TextButton>, std::size(BUTTONS)> _buttons;
    Callback _callback;
};

}  // namespace zandrel

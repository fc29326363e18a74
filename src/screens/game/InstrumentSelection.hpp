#pragma once

#include <array>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/display/Container.hpp"
#include "runtime/event/Connection.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/PopUpButton.hpp"

namespace zandrel {

// Before an own song is played: the player picks one of the song's
// instrument types, whose loops' notes become the run's chart. Types without
// a note in the song are dimmed and cannot be picked.
class InstrumentSelection {
public:
    static constexpr PanelPiece PANEL{"instrumentSelection", "MapPopUpBG"};
    static constexpr const char* LOC_CHOOSE = "vtStr092";
    static constexpr const char* ART_PICTURES = "GameInstSelect";
    // The pictures are named "instrument0" to "instrument5".
    static constexpr const char* NAME_PICTURE = "instrument";
    static constexpr int TYPE_COUNT = 6;
    static constexpr double DIMMED = 0.4;

    // The buttons under the pictures, left to right, by tag.
    enum Tag { PLAY, EXIT };
    static constexpr const char* ART_BUTTON = "MapPopUpButton";
    static constexpr LabelledButton BUTTONS[] = {{"pickerPlay", "vtStr373"}, {"pickerExit", "vtStr180"}};
    static constexpr const char* nameOf(Tag tag) { return BUTTONS[tag].name; }
    static constexpr double SHRINK_SECONDS = 0.5;

    using StartCallback = std::function<void(int instrumentType)>;
    using ExitCallback = std::function<void()>;

    InstrumentSelection(StartCallback start, ExitCallback exit);
    ~InstrumentSelection();
    InstrumentSelection(const InstrumentSelection&) = delete;
    InstrumentSelection& operator=(const InstrumentSelection&) = delete;

    // Opens on top of `parent` for the song's placed loops.
    void show(rt::Container& parent, const nlohmann::json& placedLoops);
    void remove();

    int selectedInstrument() const { return _selectedInstID; }
    bool isPickable(int type) const { return _clicks[static_cast<size_t>(type)].connected(); }
    const std::shared_ptr<rt::Container>& main() const { return _main; }
    const std::shared_ptr<rt::Container>& picture(int type) const { return _selectionList[static_cast<size_t>(type)]; }
    const PopUpButtonPtr& button(Tag tag) const { return _buttons[tag]; }

private:
    void pick(int type);
    void onButton(int tag);
    void onPlay();

    std::shared_ptr<rt::Container> _main;
    std::array<PopUpButtonPtr, std::size(BUTTONS)> _buttons;
    StartCallback _startCallback;
    ExitCallback _exitCallback;
    int _selectedInstID = 0;
    std::array<std::shared_ptr<rt::Container>, TYPE_COUNT> _selectionList;
    std::array<rt::Connection, TYPE_COUNT> _clicks;
};

}  // namespace zandrel

/*
 * Builds the picker panel, tracks which instrument type is chosen and hands it to the start
 * callback. The constructor makes each picture clickable, and show then dims and disconnects the
 * types without notes in the song. A click goes through pick, which unlocks Play; Play shrinks the
 * panel, removes it and only then starts the run. Exit just calls its callback and leaves the
 * removal to the owner.
 */
#include "screens/game/InstrumentSelection.hpp"

#include "instruments/InstrumentReference.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "runtime/app/Analytics.hpp"
#include "runtime/tween/Tween.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/misc/PictureBitmap.hpp"
#include "screens/misc/TextDisplay.hpp"
#include "songs/SongData.hpp"

namespace zandrel {

namespace {
constexpr double REST_SCALE = 0.8;
// Has to stay above the 0.5 that pick tests, or resting pictures would be taken for dimmed ones.
constexpr double REST_ALPHA = 0.8;
}  // namespace

InstrumentSelection::InstrumentSelection(StartCallback start, ExitCallback exit)
    : _startCallback(std::move(start)), _exitCallback(std::move(exit)) {
    const double sf = GlobalUtil::instance().scaleFactor;
    const CentredPanel panel = ScreenLayout::centredPanel(PANEL);
    _main = panel.main;
    const double w = panel.width;
    const double h = panel.height;

    auto title = std::make_shared<TextDisplay>(LOC_CHOOSE, 30, 0x000000, sf, 0.7, false);
    title->y = -0.4 * h;
    _main->addChild(title);

    auto pictures =
        BitmapSequenceConverter::artFrames(ART_PICTURES, sf, sf);
    for (int i = 0; i < TYPE_COUNT; ++i) {
        auto holder = std::make_shared<rt::Container>();
        holder->name = std::string(NAME_PICTURE) + std::to_string(i);
        holder->addChild(std::make_shared<PictureBitmap>(pictures.at(static_cast<size_t>(i))));
        holder->scaleX = holder->scaleY = REST_SCALE;
        holder->alpha = REST_ALPHA;
        // Three columns and two rows. The division gives 0 for the first row and 1.5 for the
        // second: picture 4 is in column 1, so x is 0 and y is -0.18 h + 0.27 h = 0.09 h.
        const int column = i % 3;
        holder->x = -0.25 * w + 0.25 * w * column;
        holder->y = -0.18 * h + 0.18 * h * ((i - column) / 2.0);
        _main->addChild(holder);
        _selectionList[static_cast<size_t>(i)] = holder;
        _clicks[static_cast<size_t>(i)] =
            holder->addEventListener(rt::EventType::Click, [this, i](rt::Event&) { pick(i); });
    }

    // A fifth of the panel's width either side of its centre, near its bottom.
    for (int tag = PLAY; tag <= EXIT; ++tag) {
        auto& button = _buttons[tag];
        button = std::make_shared<PopUpButton>(ART_BUTTON, BUTTONS[tag].text, sf, [this](Button& b) { onButton(b.tag); },
                                               tag);
        button->name = BUTTONS[tag].name;
        button->x = (tag == PLAY ? -0.2 : 0.2) * w;
        button->y = 0.35 * h;
        _main->addChild(button);
    }
    // Only Exit works from the start; Play waits for a pick, so the initial type 0 cannot be
    // started unchosen.
    _buttons[EXIT]->activate();
}

InstrumentSelection::~InstrumentSelection() { remove(); }

void InstrumentSelection::show(rt::Container& parent, const nlohmann::json& placedLoops) {
    if (!_main) return;
    parent.addChild(_main);
    for (int i = 0; i < TYPE_COUNT; ++i) {
        if (!SongData::getRhythmDataByInstrument(placedLoops, i).empty()) continue;
        _selectionList[static_cast<size_t>(i)]->alpha = DIMMED;
        // The missing connection is also what isPickable reports.
        _clicks[static_cast<size_t>(i)].disconnect();
    }
}

void InstrumentSelection::pick(int type) {
    _selectedInstID = type;
    for (auto& holder : _selectionList) {
        holder->scaleX = holder->scaleY = REST_SCALE;
        // Dimmed pictures, at 0.4, keep their alpha; the earlier choice, at 1, falls back to the
        // resting value.
        if (holder->alpha > 0.5) holder->alpha = REST_ALPHA;
    }
    auto& chosen = _selectionList[static_cast<size_t>(type)];
    chosen->scaleX = chosen->scaleY = 1;
    chosen->alpha = 1;
    _buttons[PLAY]->activate();
}

void InstrumentSelection::onButton(int tag) {
    if (tag == PLAY)
        onPlay();
    else if (_exitCallback)
        _exitCallback();
}

void InstrumentSelection::onPlay() {
    // No picture or button takes a click while the panel shrinks, so the choice cannot change and
    // Play cannot run twice.
    _main->pointerChildren = false;
    _buttons[PLAY]->deactivate();
    rt::Tween::to(_main, SHRINK_SECONDS, {{rt::Prop::ScaleX, 0}, {rt::Prop::ScaleY, 0}},
                  {.ease = rt::Ease::BackIn, .onComplete = [this] {
                       const int type = _selectedInstID;
                       rt::Analytics::event("gameScreen", "selectInstrument", InstrumentReference::getString(type));
                       // The picker is gone before the run starts: the screen forgets it in the callback.
                       StartCallback start = std::move(_startCallback);
                       // The type and the callback are held in locals by now, since remove clears
                       // the member callback and the started run may destroy this picker.
                       remove();
                       if (start) start(type);
                   }});
}

// An empty _main marks a removed picker, so the destructor can call this again without effect.
void InstrumentSelection::remove() {
    if (!_main) return;
    for (auto& click : _clicks) click.disconnect();
    ScreenLayout::release(_buttons);
    _selectionList = {};
    _startCallback = nullptr;
    _exitCallback = nullptr;
    rt::Tween::teardown(*_main);
    _main.reset();
}

}  // namespace zandrel

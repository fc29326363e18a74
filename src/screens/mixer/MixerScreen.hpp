#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BadWords.hpp"
#include "runtime/event/Connection.hpp"
#include "runtime/geom/Point.hpp"
#include "runtime/text/TextField.hpp"
#include "screens/IScreen.hpp"
#include "screens/TutorialPages.hpp"
#include "screens/misc/Button.hpp"
#include "screens/misc/InputText.hpp"
#include "screens/mixer/MixerSample.hpp"

namespace rt {
class Container;
class Event;
}  // namespace rt

namespace zandrel {

class MixerButton;
class MixerSampleTab;
class ScrollDrag;
class ScrollingUtil;
class SongData;
class SongPlayer;
class Tutorial;

// The loop mixer: six instrument rows on a 180-second timeline, loops from
// the tray dragged onto their row, moved along it or dropped off it, the song
// played back with a moving playhead, filled at random, named, saved into the
// profile, practised in the rhythm game and left for the studio's song list.
class MixerScreen : public IScreen {
public:
    // The texts it shows, by their localisation ids: the title field and its
    // label; a title refused; saving and leaving.
    static constexpr struct {
        const char *songTitle, *warning, *enterBefore, *badWords, *applyChanges, *saveSuccess, *unsavedExit;
    } TEXT{.songTitle = "vtStr467", .warning = "vtStr539", .enterBefore = "vtStr165", .badWords = "vtStr506",
           .applyChanges = "vtStr135", .saveSuccess = "vtStr466", .unsavedExit = "vtStr566"};

    static constexpr TutorialPages TUTORIAL{"TutorialScreenMixer", "mixer"};
    static constexpr const char* USAGE_EVENT = "mixerScreen";

    static constexpr int TOTAL_SEC = 180;
    static constexpr int BEAT_MS = 500;
    static constexpr int ROWS = 6;
    static constexpr int FILL_UNTIL_MS = 60000;
    static constexpr int TITLE_CHARS = 30;

    enum Tag { PLAY = 1, PAUSE, STOP, RANDOM, PRACTICE, SAVE, EXIT };

    MixerScreen();
    ~MixerScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void pause() override;
    void resume() override;
    void remove() override;

    // The name of a row's button and bar.
    static std::string rowName(int type);
    static std::string barName(int type);

    // For inspection; null or empty before init and after remove.
    const std::shared_ptr<rt::Container>& root() const { return _main; }
    const SongData* song() const { return _songData.get(); }
    const std::vector<MixerSamplePtr>& samples() const { return _sampleList; }
    const MixerSamplePtr& heldSample() const { return _heldSample; }
    const MixerSampleTab* sampleTab() const { return _tab.get(); }
    ButtonPtr button(Tag tag) const;
    const std::vector<ButtonPtr>& rowButtons() const { return _instButtonList; }
    const std::vector<std::shared_ptr<rt::Container>>& bars() const { return _barList; }
    const InputTextPtr& titleField() const { return _title; }
    const std::shared_ptr<Tutorial>& tutorial() const { return _tutorial; }
    const std::shared_ptr<rt::Container>& playHead() const { return _playHead; }
    const std::shared_ptr<rt::Container>& timeline() const { return _sampleLayer; }
    bool modified() const { return _modified; }
    bool playing() const { return _songPlayer != nullptr; }
    bool inputEnabled() const { return _enabled; }
    int activeInst() const { return _activeInst; }
    int leftLimit() const { return _leftLimit; }
    int widthPerBeat() const { return _widthPerBeat; }
    double sampleHeight() const { return _sampleHeight; }
    double scrollOffset() const { return _offset; }
    double maxScroll() const;
    // The centre line of a row, in screen pixels.
    double rowLine(int type) const;
    // The timeline x of a song time, and the song time of the playhead.
    double timeToX(int ms) const;
    int playHeadTime() const;
    // The song time once a frame while playing.
    int songTime() const;

private:
    void initMixer();
    void initRuler();
    void showWholeLabels();
    void initMenu();
    void loadSong(const ScreenData& record);
    void onFacePress(Button& button);
    void onButton(int tag);
    void setOffset(double offset);
    void listenToPlayHead();
    void onBlockPress(rt::Event& e);
    void onGetSample(MixerButton& button, rt::Point finger);
    void onTouchSample(const MixerSamplePtr& block);
    void onReleaseWithoutMovingSample(const MixerSamplePtr& block);
    void onMoveWhileTouchingSample(const MixerSamplePtr& block, rt::Point finger);
    void holdSample(const MixerSamplePtr& block);
    void onMoveWithSample(rt::Point finger);
    void onReleaseSample();
    bool meetsBand(const rt::DisplayObject& block) const;
    // Puts a block of the song on the timeline at its sample's start.
    void placeBlock(const MixerSamplePtr& block, int start);
    MixerSamplePtr makeBlock(int soundID, const std::string& name) const;
    void showSelection();
    void onPlay();
    void onPlayEnd(bool rewind = true);
    void update();
    void onRandom();
    void randomize();
    void onUpdateText();
    void onSave();
    void onSaveYes();
    void onPractice();
    void onExit();
    void showNotice(const char* id);
    void applyState();
    void disableAll();
    void enableAll();

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<rt::Container> _backdrop;
    std::shared_ptr<rt::Container> _sampleLayer;
    std::shared_ptr<rt::Container> _tabLayer;
    std::shared_ptr<rt::Container> _menu;
    std::shared_ptr<rt::Container> _playHead;
    rt::Container* _parent = nullptr;

    std::unique_ptr<SongData> _songData;
    std::vector<MixerSamplePtr> _sampleList;
    bool _modified = false;
    int _activeInst = -1;
    Button* _selectedButton = nullptr;
    std::vector<ButtonPtr> _instButtonList;
    std::vector<std::shared_ptr<rt::Container>> _barList;
    int _leftLimit = 0;
    double _sampleHeight = 0;
    int _widthPerBeat = 0;
    double _offset = 0;
    std::vector<std::shared_ptr<rt::TextField>> _rulerLabels;

    std::unique_ptr<MixerSampleTab> _tab;
    MixerSamplePtr _heldSample;
    double _touchDiffX = 0, _touchDiffY = 0;
    double _origSampleX = 0, _origSampleY = 0;

    std::unique_ptr<SongPlayer> _songPlayer;
    bool _endDue = false;
    int _timeAdjust = 0;
    int64_t _timeStart = 0;

    std::vector<std::pair<Tag, ButtonPtr>> _menuButtons;
    InputTextPtr _title;
    std::shared_ptr<Tutorial> _tutorial;
    std::unique_ptr<ScrollingUtil> _scroller;
    BadWords _badWords;
    std::mt19937 _random{std::random_device{}()};
    bool _enabled = false;

    std::unique_ptr<ScrollDrag> _drag;
    rt::Connection _headPress, _headMove, _headRelease;
    rt::Connection _blockPress, _blockMove, _blockRelease;
    rt::Connection _heldMove, _heldRelease;
    rt::Connection _frame;
};

}  // namespace zandrel

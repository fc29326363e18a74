#pragma once

#include <array>
#include <iterator>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/converter/BitmapSequenceItem.hpp"
#include "runtime/display/Container.hpp"
#include "runtime/display/DisplayFwd.hpp"
#include "runtime/event/Connection.hpp"
#include "score/ScoreTracker.hpp"
#include "screens/IScreen.hpp"
#include "screens/ScreenLayout.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/misc/PopUpButton.hpp"

namespace zandrel {

class GameMenuPopUp;
class InstrumentSelection;
class PictureBitmap;
class ProgressBar;
class ResultPanel;
class RhythmController;
class RhythmHandler;
class ScoreDisplayHandler;
class SongPlayer;

// One song performed in the four-lane rhythm game: a gig at the current
// venue, a published song, practice from the song list or a preview from the
// mixer. The screen owns the song clock (the runtime's milliseconds minus a
// start mark that a stop moves on), drives the song player, the notes, the
// grade words, the band and the progress bar once a frame, turns touches on
// the lanes and the keys Z, X, C and V into lane presses, and opens the
// results panel of its mode at the song's end.
class GameScreen : public IScreen {
public:
    static constexpr struct {
        const char *combo, *rockon, *pause, *progress, *retries, *famedrop;
    } TEXT{.combo = "vtStr097", .rockon = "vtStr420", .pause = "vtStr355", .progress = "vtStr388",
           .retries = "vtStr414", .famedrop = "vtStr568"};

    static constexpr struct {
        const char *lane, *laneTop, *tapGroup, *title, *pause, *progress, *score;
    } ART{.lane = "GameLane", .laneTop = "LaneTop", .tapGroup = "GameTapGroup", .title = "GameTitleOverlay",
          .pause = "GamePauseBack", .progress = "GameProgressBack", .score = "GameScoreBack"};
    static constexpr const char* SOUND_WAKE = "SFXTambourine1";

    // Names of the pieces, for lookups and the tests; the lanes' zones are "tap1" to "tap4".
    static constexpr struct {
        const char *pause, *tap, *progressPanel, *scorePanel;
    } NAME{.pause = "pauseButton", .tap = "tap", .progressPanel = "progressPanel", .scorePanel = "scorePanel"};

    // The pause button at the top right, and the panels at the top left, back
    // to front; offsets in design units.
    static constexpr LayoutPiece PAUSE = {NAME.pause, ART.pause, Anchor::TopRight, -82, 36};
    static constexpr LayoutPiece PANELS[] = {
        {NAME.progressPanel, ART.progress, Anchor::TopLeft, 10, 8},  // the label above the bar
        {NAME.scorePanel, ART.score, Anchor::TopLeft, 10, 86},       // under the progress panel
    };
    // The score panel's rows, the combo's and the score's: label, the number's
    // name and the row's height (design units); labels at x 60, numbers at 118.
    struct ScoreRow {
        const char* label;
        const char* number;
        double y;
    };
    enum ScoreRowIndex { COMBO_ROW, SCORE_ROW };
    static constexpr ScoreRow SCORE_ROWS[] = {{TEXT.combo, "comboNumber", 30}, {"vtStr445", "scoreNumber", 84}};

    static constexpr int LANE_COUNT = 4;
    static constexpr int FEED_LEAD_MS = 1200;
    static constexpr int COUNT_IN_MS = 3500;
    // The call-outs: the combo that shows each, and its word of praise.
    struct CallOut {
        int combo;
        const char* praise;
    };
    static constexpr CallOut CALL_OUTS[] = {{5, "vtStr332"},   {10, "vtStr574"},  {20, "vtStr228"},  {50, "vtStr039"},
                                            {100, "vtStr565"}, {150, "vtStr573"}, {200, "vtStr065"}, {300, "vtStr540"}};
    static constexpr size_t CALL_OUT_COUNT = std::size(CALL_OUTS);
    static constexpr std::array<uint32_t, LANE_COUNT> LANE_KEYS = {90, 88, 67, 86};  // Z X C V

    enum class State { New, Built, Picking, Running, Stopped, Leaving, Removed };

    GameScreen();
    ~GameScreen() override;

    void init(std::function<void()> ready, const ScreenData& data) override;
    void show(rt::Container& parent) override;
    void pause() override;
    void resume() override;
    void remove() override;

    // The run's road (the picker, the menu and the panels call these).
    void startGame(int instrumentType);
    void restart();
    void stopGame();
    void resumeGame();
    void onMenu();
    void onMenuCallback(int tag);
    void quitMidPerform();
    void notQuit();
    void onExit();
    void scoreCallback(int timeDifference, int x, int y);
    void onSongEnd();

    // For the owner's checks and tests.
    State state() const { return _state; }
    const PerformanceRequest& request() const { return _request; }
    // Song time of the last frame (ms; negative during the count-in).
    int64_t songTime() const { return _songTime; }
    int64_t clockReading() const;
    const ScoreTracker& tracker() const { return _tracker; }
    const std::shared_ptr<rt::Container>& main() const { return _main; }
    const std::shared_ptr<rt::Container>& gameLayer() const { return _game; }
    bool isLanePressed(int lane) const { return _pressed.at(static_cast<size_t>(lane - 1)); }
    GameMenuPopUp* menu() const { return _menu.get(); }
    InstrumentSelection* picker() const { return _picker.get(); }
    ResultPanel* results() const { return _results.get(); }
    const std::shared_ptr<ProgressBar>& progressBar() const { return _progress; }
    const BackgroundReference::MemberList& members() const { return *_members; }
    const PopUpButtonPtr& pauseButton() const { return _pauseButton; }
    // The call-out of a combo on show, or -1.
    int lastCallOut() const { return _lastCallOut; }

private:
    void keepToastsClear();
    void buildBack();
    void buildGameLayer();
    void buildInterface();
    void buildTexts();
    void onFrame();
    void press(int lane);
    void release(int lane);
    void listenForPress(int lane);
    void listenForRelease(int lane);
    // The lane's zone runs `action` on either event, and no longer on the others.
    void listen(int lane, rt::EventType first, rt::EventType second, void (GameScreen::*action)(int));
    void onKeyDown(uint32_t keyCode);
    void onKeyUp(uint32_t keyCode);
    int rescue(int grade);
    bool restartAllowed() const;
    void showCallOut(int index);
    void showCountIn(int index);
    void setNumbers();
    bool isGig() const { return _request.mode == PerformanceRequest::Mode::Gig; }

    State _state = State::New;
    PerformanceRequest _request;
    ScreenData _data;  // the request as handed over, for the way back to the mixer
    bool _tallimo = false;
    // The gig's day has passed with the save of its end (or of leaving it).
    bool _dayPassed = false;
    int64_t _startMark = 0;
    int64_t _previousMark = 0;
    int64_t _stopMark = 0;
    int64_t _songTime = 0;
    bool _stopped = false;
    bool _gameStarted = false;
    rt::Container* _parent = nullptr;

    std::unique_ptr<SongPlayer> _player;
    std::unique_ptr<RhythmHandler> _feed;
    std::unique_ptr<RhythmController> _controller;
    std::unique_ptr<ScoreDisplayHandler> _popUps;
    ScoreTracker _tracker;
    std::unique_ptr<GameMenuPopUp> _menu;
    std::unique_ptr<InstrumentSelection> _picker;
    std::unique_ptr<ResultPanel> _results;
    std::shared_ptr<BackgroundReference::MemberList> _members = std::make_shared<BackgroundReference::MemberList>();

    std::shared_ptr<rt::Container> _main;
    std::shared_ptr<rt::Container> _back;
    std::shared_ptr<rt::Container> _game;
    std::shared_ptr<rt::Container> _lightLayer;
    std::shared_ptr<rt::Container> _noteLayer;
    std::array<std::shared_ptr<PictureBitmap>, LANE_COUNT> _lights;
    std::array<std::shared_ptr<rt::Container>, LANE_COUNT> _zones;
    std::array<std::vector<rt::Connection>, LANE_COUNT> _zoneListeners;
    std::array<bool, LANE_COUNT> _pressed{};
    std::array<std::shared_ptr<rt::Container>, CALL_OUT_COUNT> _callOuts;
    std::array<std::shared_ptr<rt::Container>, 4> _countIns;
    std::shared_ptr<ProgressBar> _progress;
    PopUpButtonPtr _pauseButton;
    // The combo's and the score's numbers, by score row.
    std::array<std::shared_ptr<rt::TextField>, std::size(SCORE_ROWS)> _numbers;
    rt::Connection _frame;
    int _lastCallOut = -1;
};

}  // namespace zandrel

#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "quorvengine/utils/DisplayPool.hpp"
#include "rhythm/RhythmObject.hpp"
#include "runtime/display/Container.hpp"
#include "sounds/NoteChartEntry.hpp"

namespace zandrel {

// The live notes of the four lanes, drawn from a pool, and the judging of taps.
class RhythmController {
public:
    static constexpr int LANE_COUNT = 4;
    static constexpr int POOL_SIZE = 20;
    // How long a tapped note shows its pressed picture.
    static constexpr double PRESSED_SECONDS = 0.1;

    // Time difference (ms, positive when early) and the note's registration
    // point on the note layer (px, truncated toward zero).
    using ScoreCallback = std::function<void(int timeDifference, int x, int y)>;

    // Rasterises GameButton1 to GameButton4 at scaleFactor and makes the pool.
    // Throws rt::ArtError when a note clip cannot be loaded.
    RhythmController(ScoreCallback onScore, std::shared_ptr<rt::Container> noteLayer);
    ~RhythmController();
    RhythmController(const RhythmController&) = delete;
    RhythmController& operator=(const RhythmController&) = delete;

    // The feed's release callback.
    void pushRhythm(const NoteChartEntry& entry);
    void update(int songTimeMs);
    // A tap on lane 1 to 4: judges the lane's oldest note unless it is more
    // than badDelay early.
    void triggerChannel(int lane);
    void reset();
    void remove();

    // For the owner's checks and tests.
    int liveCount(int lane) const;
    int idleCount() const { return _pool.idleCount(); }
    int notesMade() const { return _made; }

private:
    using NotePtr = std::shared_ptr<RhythmObject>;

    NotePtr makeNote();
    void handleNote(RhythmObject& note, bool pressed);
    void endPressed(RhythmObject* note);
    std::vector<NotePtr>* laneList(int lane);

    ScoreCallback _onScore;
    std::shared_ptr<rt::Container> _layer;
    RhythmObject::LanePictures _pictures;
    DisplayPool<RhythmObject> _pool;
    std::array<std::vector<NotePtr>, LANE_COUNT> _live;
    std::vector<NotePtr> _pressed;  // showing the pressed picture
    int _currentTime = 0;
    int _made = 0;
    bool _removed = false;
};

}  // namespace zandrel

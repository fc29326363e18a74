/*
 * Turns chart entries into moving notes and reports how each one was met. pushRhythm sets up a
 * pooled note and appends it to its lane's live list, and update moves it. A tap through
 * triggerChannel and a note that reports itself too late both end in handleNote, which takes the
 * note off the list and scores it. A missed note goes straight back to the pool, a tapped one
 * after its pressed picture has shown.
 */
#include "rhythm/RhythmController.hpp"

#include <algorithm>
#include <string>

#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/converter/BitmapSequenceConverter.hpp"
#include "rhythm/ChannelReference.hpp"
#include "runtime/art/ArtLibrary.hpp"
#include "runtime/tween/Tween.hpp"
#include "score/ScoreReference.hpp"

namespace zandrel {

RhythmController::RhythmController(ScoreCallback onScore, std::shared_ptr<rt::Container> noteLayer)
    : _onScore(std::move(onScore)), _layer(std::move(noteLayer)) {
    double scale = GlobalUtil::instance().scaleFactor;
    for (int lane = 1; lane <= LANE_COUNT; ++lane) {
        auto clip = rt::ArtLibrary::load("GameButton" + std::to_string(lane));
        _pictures[static_cast<size_t>(lane - 1)] =
            BitmapSequenceConverter::convertMovieClipToBitmapSequence(*clip, scale, scale);
    }
    _pressed.reserve(POOL_SIZE);
    for (auto& list : _live) list.reserve(POOL_SIZE);
    // Notes keep a reference to _pictures, so they must not outlive this controller.
    _pool.fill(POOL_SIZE, [this] { return makeNote(); });
}

RhythmController::~RhythmController() { remove(); }

RhythmController::NotePtr RhythmController::makeNote() {
    ++_made;
    return std::make_shared<RhythmObject>([this](RhythmObject& note, bool pressed) { handleNote(note, pressed); },
                                          _pictures);
}

std::vector<RhythmController::NotePtr>* RhythmController::laneList(int lane) {
    if (lane < 1 || lane > LANE_COUNT) return nullptr;
    return &_live[static_cast<size_t>(lane - 1)];
}

int RhythmController::liveCount(int lane) const {
    if (lane < 1 || lane > LANE_COUNT) return 0;
    return static_cast<int>(_live[static_cast<size_t>(lane - 1)].size());
}

// Entries are ignored after remove, and when their lane has no channel data or lies outside 1 to
// 4.
void RhythmController::pushRhythm(const NoteChartEntry& entry) {
    if (_removed) return;
    const ChannelInfo* info = ChannelReference::instance().getChannelInfo(entry.ch);
    std::vector<NotePtr>* list = laneList(entry.ch);
    if (!info || !list) return;
    NotePtr note = _pool.take([this] { return makeNote(); });
    // Travel starts at the time of the last update: at 2010 with st 3000 the note has 990 ms to
    // arrive.
    note->init(_currentTime, entry.st, info->startX, info->startY, info->targetX, info->targetY, entry.ch,
               info->startScale);
    list->push_back(note);
    // Newer notes are farther away: drawn behind the older ones.
    if (_layer) _layer->addChildAt(note, 0);
}

void RhythmController::update(int songTimeMs) {
    _currentTime = songTimeMs;
    for (auto& list : _live) {
        // Newest to oldest: a note that reports itself leaves behind the walk.
        for (size_t i = list.size(); i-- > 0;) list[i]->update(songTimeMs);
    }
}

void RhythmController::triggerChannel(int lane) {
    std::vector<NotePtr>* list = laneList(lane);
    if (!list || list->empty()) return;
    handleNote(*list->front(), true);
}

void RhythmController::handleNote(RhythmObject& note, bool pressed) {
    // Too early to judge: the note stays live and can be tapped again later. Late notes have a
    // negative difference and pass.
    if (note.timeDifference() > ScoreReference::badDelay) return;
    std::vector<NotePtr>* list = laneList(note.channel());
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [&](const NotePtr& n) { return n.get() == &note; });
    // A note no longer live has been judged already, so it cannot score twice.
    if (it == list->end()) return;
    // Holds the note while it belongs to neither the live list nor the pool.
    NotePtr keep = std::move(*it);
    list->erase(it);
    if (_onScore)
        _onScore(note.timeDifference(), static_cast<int>(note.x + note.xOffset()),
                 static_cast<int>(note.y + note.yOffset()));
    if (pressed) {
        note.pressState();
        _pressed.push_back(keep);
        RhythmObject* raw = keep.get();
        // The call carries only a raw pointer; _pressed owns the note until then, and remove
        // cancels the call by that same pointer.
        rt::Tween::delayedCall(raw, PRESSED_SECONDS, [this, raw] { endPressed(raw); });
    } else {
        _pool.put(std::move(keep));
    }
}

void RhythmController::endPressed(RhythmObject* note) {
    _pool.putBack(_pressed, note);
}

// Notes showing the pressed picture are left alone; their delayed calls bring them back.
void RhythmController::reset() {
    _currentTime = 0;
    for (auto& list : _live) _pool.putBackAll(list);
}

// Runs once, from the owner or the destructor. Delayed calls are cancelled before _pressed lets go
// of its notes, because they hold raw pointers to the note and this controller.
void RhythmController::remove() {
    if (_removed) return;
    _removed = true;
    for (auto& note : _pressed) {
        rt::Tween::killDelayedCallsOf(note.get());
        note->cleanUp();
    }
    _pressed.clear();
    for (auto& list : _live) {
        for (auto& note : list) note->cleanUp();
        list.clear();
    }
    _pool.clear([](RhythmObject& note) { note.cleanUp(); });
    for (auto& frames : _pictures) frames.clear();
}

}  // namespace zandrel

// What sounds stays with the song clock: the diner's franchise song played by
// the performance screen through the mixer's output, rendered frame by frame
// on the manual clock as a device would hear it. For every charted note the
// output around the clock reading at which the note reaches its target is
// matched against the track's own samples at the note's time; the best
// match's offset is the drift between picture and sound at that note, within
// 2 ms at every note; it must not grow from the first note to the last, nor
// move with a 10-second pause part-way through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "AudioMatch.hpp"
#include "Harness.hpp"
#include "player/PlayerData.hpp"
#include "player/ProfileCatalogue.hpp"
#include "runtime/app/Assets.hpp"
#include "runtime/audio/Audio.hpp"
#include "runtime/audio/AudioClip.hpp"
#include "screens/ScreenRequests.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/game/BackgroundReference.hpp"
#include "screens/game/GameMenuPopUp.hpp"
#include "screens/game/GameScreen.hpp"
#include "sounds/SoundReference.hpp"

using zandrel::BackgroundReference;
using zandrel::GameScreen;

namespace {

constexpr double RATE = rt::AudioClip::RATE;
constexpr double FRAME_MS = 1000.0 / 60;
constexpr double LIMIT_MS = 2;

TEST(GigSync, EveryNoteIsHeardWithin2MsOfReachingItsTargetAlsoAfterAPause) {
    rt::Audio::instance().useManualOutput();
    zandrel::e2e::Harness h({960, 640, "", "gigsync"});
    ASSERT_TRUE(h.waitForSwitch());
    zandrel::PlayerData& p = zandrel::PlayerData::instance();
    p.setCatalogue(zandrel::ProfileCatalogue::defaults());
    p.initGuest();
    BackgroundReference::currentArea = BackgroundReference::DINER;
    const zandrel::SoundData& song =
        *zandrel::SoundReference::instance().getSoundDataByID(BackgroundReference::getTallimoSongs().at(0));
    auto loaded = rt::AudioClip::load(rt::Assets::path("music/" + song.soundClass + ".ogg"));
    ASSERT_TRUE(loaded.clip) << loaded.error;
    const rt::AudioClip& track = *loaded.clip;

    zandrel::PerformanceRequest r;
    r.mode = zandrel::PerformanceRequest::Mode::Gig;
    r.franchise = true;
    r.name = song.name;
    zandrel::ScreenData beats = zandrel::ScreenData::array();
    for (const auto& e : song.beatList) beats.push_back({{"st", e.st}, {"ch", e.ch}});
    r.song = {{"tallimo", true}, {"name", song.name}, {"beatList", beats}, {"songClass", song.soundClass}};
    auto screen = std::make_shared<GameScreen>();
    zandrel::TransitionScreen::instance().loadNextScreen(screen, zandrel::ScreenRequests::encode(r));
    ASSERT_TRUE(h.waitForSwitch());

    // From here on every frame's output is kept; sample 0 is the clock reading now. What a frame
    // starts sounds from that frame's clock reading on, as a device plays it after the frame.
    rt::Audio& audio = rt::Audio::instance();
    std::vector<float> heard;
    const int64_t clock0 = screen->clockReading();
    double clockMs = 0;
    auto frame = [&] {
        clockMs += FRAME_MS;
        h.step(static_cast<int64_t>(std::llround(clockMs)) - (screen->clockReading() - clock0));
        size_t upTo = static_cast<size_t>(std::llround((screen->clockReading() - clock0 + FRAME_MS) * RATE / 1000));
        size_t done = heard.size() / 2;
        heard.resize(upTo * 2);
        if (upTo > done) audio.render(heard.data() + done * 2, upTo - done);
    };
    // The start mark (clock reading of song time 0) of each stretch of play, with the song time it starts at.
    struct Stretch {
        int64_t from;
        int64_t startMark;
    };
    std::vector<Stretch> stretches;
    frame();
    stretches.push_back({-3500, screen->clockReading() - screen->songTime()});
    constexpr int64_t PAUSE_AT = 20000;
    bool paused = false;
    while (screen->state() == GameScreen::State::Running) {
        frame();
        if (!paused && screen->songTime() >= PAUSE_AT) {
            paused = true;
            const int64_t at = screen->songTime();
            screen->pause();
            for (int i = 0; i < 600; ++i) frame();  // ten seconds in the menu
            ASSERT_TRUE(h.tapNamed(zandrel::GameMenuPopUp::nameOf(zandrel::GameMenuPopUp::RESUME)));
            while (screen->state() != GameScreen::State::Running) frame();
            frame();
            stretches.push_back({at, screen->clockReading() - screen->songTime()});
        }
    }
    ASSERT_TRUE(paused);

    std::vector<double> drifts, times;
    double worst = 0, worstAfterPause = 0;
    int worstAt = 0;
    int checked = 0;
    for (const auto& note : song.beatList) {
        const Stretch* s = &stretches[0];
        for (const auto& candidate : stretches)
            if (note.st >= candidate.from) s = &candidate;
        // A note within 40 ms after the resume may have been cut by the stop.
        if (s != &stretches[0] && note.st < s->from + 60) continue;
        const double clockAtTarget = static_cast<double>(s->startMark + note.st - clock0);
        const double d = zandrel::e2e::driftAt(heard, static_cast<size_t>(std::llround(clockAtTarget * RATE / 1000)), track,
                                 static_cast<size_t>(std::llround(note.st * RATE / 1000)));
        EXPECT_LE(std::fabs(d), LIMIT_MS) << "note at " << note.st << " heard " << d << " ms off";
        drifts.push_back(d);
        times.push_back(note.st);
        if (std::fabs(d) > worst) {
            worst = std::fabs(d);
            worstAt = note.st;
        }
        if (s != &stretches[0]) worstAfterPause = std::max(worstAfterPause, std::fabs(d));
        ++checked;
    }
    ASSERT_GT(checked, 100);
    // A drift that builds up slowly stays under the limit at every note long before it shows, so the
    // trend over the song (a least-squares line, steadier than two single notes) is held to half of it.
    const double firstToLast = drifts.back() - drifts.front();
    double meanT = 0, meanD = 0, cov = 0, var = 0;
    for (size_t i = 0; i < drifts.size(); ++i) meanT += times[i] / drifts.size(), meanD += drifts[i] / drifts.size();
    for (size_t i = 0; i < drifts.size(); ++i) cov += (times[i] - meanT) * (drifts[i] - meanD), var += (times[i] - meanT) * (times[i] - meanT);
    const double trend = cov / var * (times.back() - times.front());
    EXPECT_LE(std::fabs(trend), LIMIT_MS / 2) << "the drift's trend from the first note to the last";
    std::sort(drifts.begin(), drifts.end());
    const auto within1 = std::count_if(drifts.begin(), drifts.end(), [](double d) { return std::fabs(d) <= 1; });
    std::printf("drift between the song clock and the sound over %d notes: median %.2f ms, %d within 1 ms, worst %.2f ms "
                "(the note at %d ms), after a 10 s pause worst %.2f ms; from the first note to the last %+.2f ms "
                "(trend %+.2f ms)\n",
                checked, drifts[drifts.size() / 2], static_cast<int>(within1), worst, worstAt, worstAfterPause,
                firstToLast, trend);
}

}  // namespace

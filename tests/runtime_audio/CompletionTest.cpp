#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/app/App.hpp"
#include "runtime/audio/Audio.hpp"

namespace {

std::shared_ptr<const rt::AudioClip> clipOf(size_t frames) {
    return rt::AudioClip::fromSamples(std::vector<int16_t>(frames * 2, 1000));
}

void renderMs(double ms) {
    std::vector<float> out(static_cast<size_t>(ms * 44.1) * 2 + 2);
    rt::Audio::instance().render(out.data(), out.size() / 2);
}

}  // namespace

// End callbacks wait for the main thread: rendering (the audio thread's job)
// never runs them; the frame's pump does, once.
TEST(AudioCompletion, CallbacksRunFromTheAppPumpNotFromRendering) {
    rt::Audio::instance().useManualOutput();
    auto clock = std::make_shared<rt::ManualClock>();
    rt::AppOptions options;
    options.headless = true;
    options.clock = clock;
    rt::App app(options);
    int calls = 0;
    rt::Audio::VoiceId ended = 0;
    auto id = rt::Audio::instance().play(clipOf(441), 0, 1.0f, 1, [&](rt::Audio::VoiceId v) {
        ++calls;
        ended = v;
    });
    ASSERT_NE(id, 0u);
    renderMs(20);
    EXPECT_EQ(calls, 0);
    app.step(16);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ended, id);
    app.step(16);
    EXPECT_EQ(calls, 1);
}

TEST(AudioCompletion, AStoppedVoiceNeverCallsBack) {
    rt::Audio::instance().useManualOutput();
    int calls = 0;
    auto id = rt::Audio::instance().play(clipOf(441), 0, 1.0f, 1, [&](rt::Audio::VoiceId) { ++calls; });
    renderMs(20);  // it has ended, but nobody has collected it yet
    EXPECT_FALSE(rt::Audio::instance().stop(id));
    rt::Audio::instance().deliverCompletions();
    EXPECT_EQ(calls, 0);
}

// The real path: SDL's (dummy) device renders on its own thread, the App's
// pump delivers; also after an App has gone and taken SDL down with it.
TEST(AudioCompletion, TheDeviceThreadPlaysAndTheNextAppStillHearsTheEnd) {
    if (rt::Audio::instance().manualOutput()) GTEST_SKIP() << "another test in this process chose manual output";
    for (int round = 0; round < 2; ++round) {
        rt::AppOptions options;
        options.headless = true;
        rt::App app(options);
        ASSERT_TRUE(rt::Audio::instance().hasOutput()) << "round " << round;
        int calls = 0;
        rt::Audio::instance().play(clipOf(4410), 0, 1.0f, 1, [&](rt::Audio::VoiceId) { ++calls; });  // 100 ms
        for (int i = 0; i < 200 && calls == 0; ++i) {
            app.runFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(calls, 1) << "round " << round;
    }
}

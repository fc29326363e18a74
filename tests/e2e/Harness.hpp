#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Main.hpp"
#include "runtime/app/App.hpp"
#include "runtime/geom/Point.hpp"
#include "screens/IScreen.hpp"

namespace zandrel::e2e {

// Boots the game headless at a window size, on a manual clock, in a fresh
// data directory, and drives it like a player. Every screen the game arrives
// at is photographed into the screenshot folder.
class Harness {
public:
    struct Options {
        int width = 960;
        int height = 640;
        std::string language;  // stored before start-up; empty keeps the default
        std::string name;      // prefix of the screenshots
        // The game server and the signature's values; empty keeps the settings'.
        std::string serverUrl;
        std::string caFile;
        std::string signSalt;
        std::string signSeparator;
        // Bytes planted as the stores database before start-up; empty plants none.
        std::string storeBytes;
        // While requests to the game server are pending, the game's clock (on
        // which their time-out runs) keeps within a few seconds of real time,
        // so that a machine too busy to let the server answer soon never times
        // them out. Off for tests that let requests time out on purpose.
        bool serverInRealTime = false;
    };
    explicit Harness(Options options);
    ~Harness();

    rt::App& app() { return *app_; }
    // Pixels of a point of the 960 x 640 design area, centred on the screen.
    rt::Point design(double x, double y) const;

    void step(int64_t ms = 16);
    void frames(int n, int64_t ms = 16);
    // Runs frames until the switcher is idle (false when it never is within the limit).
    bool waitForSwitch(int64_t limitMs = 20000);
    bool runUntil(const std::function<bool()>& condition, int64_t limitMs = 20000);

    void press(rt::Point p);
    void move(rt::Point p);
    void release(rt::Point p);
    void tap(rt::Point p);
    // Taps the centre of the on-screen bounds of the first object of that
    // name on the stage; false (and no tap) when there is none.
    bool tapNamed(const std::string& name);
    void drag(rt::Point from, rt::Point to, int steps = 10);
    // Drags from the middle of the screen, in small moves that coast to a
    // stop, until the middle of `o` is near the screen's centre or the view
    // can go no further (the town map).
    void dragIntoView(const rt::DisplayObject& o);
    void type(const std::string& text);
    void key(uint32_t keyCode, uint32_t charCode = 0);

    // Writes <screenshot folder>/<name>-<width>x<height>-<label>.png and returns its path.
    // Every screenshot is also checked for layout faults (LayoutCheck): each
    // goes into the run's report, and one that the allowance list does not
    // keep fails the test.
    std::string screenshot(const std::string& label);
    // How many texts the check of the last screenshot looked at.
    int textsChecked() const { return textsChecked_; }
    const IScreenPtr& currentScreen() const;
    int screensVisited() const { return visited_; }

private:
    Options options_;
    std::string dataDir_;
    std::shared_ptr<rt::ManualClock> clock_;
    std::unique_ptr<rt::App> app_;
    std::shared_ptr<Main> main_;
    int visited_ = 0;
    int textsChecked_ = 0;
    // Since when requests have been pending, and the game's time stepped since.
    std::chrono::steady_clock::time_point pendingSince_{};
    int64_t steppedWhilePending_ = -1;
    std::string reportPath_;

    void checkLayout(const std::string& label);
};

}  // namespace zandrel::e2e

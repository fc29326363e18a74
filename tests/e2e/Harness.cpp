/*
 * Boots the game headless on a manual clock and drives it for the end-to-end tests. The
 * constructor prepares settings, data directory and store before the app and Main start, as these
 * begin from that state. Taps, drags, typing and waits all go through step(), the one place that
 * moves the app's time on, so input takes effect frame by frame. Each finished screen switch takes
 * a screenshot, and each screenshot also checks the layout, writes faults to the report and fails
 * the test on those not allowed. The game's singletons outlive a harness, so the destructor resets
 * them for the next.
 */
#include "Harness.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include <gtest/gtest.h>

#include "LayoutAllowances.hpp"
#include "LayoutCheck.hpp"

#include "quorvengine/Localization.hpp"
#include "quorvengine/utils/GlobalUtil.hpp"
#include "quorvengine/utils/Scheduler.hpp"
#include "GameSettings.hpp"
#include "runtime/app/Settings.hpp"
#include "runtime/input/InputRouter.hpp"
#include "runtime/store/KeyValueStore.hpp"
#include "server/RequestHandler.hpp"
#include "screens/TransitionScreen.hpp"
#include "screens/misc/PopUpHandler.hpp"

namespace zandrel::e2e {

namespace {

// The layout sweep runs every test in one language and at one size, named
// by ZANDREL_E2E_LANGUAGE and ZANDREL_E2E_SIZE ("1024x768"), and keeps its
// pictures and reports in folders of its own.
Harness::Options swept(Harness::Options options) {
    // A variable that is set but empty still counts here: it replaces the test's own language with
    // an empty one, and the constructor then stores no language.
    if (const char* language = std::getenv("ZANDREL_E2E_LANGUAGE")) options.language = language;
    if (const char* size = std::getenv("ZANDREL_E2E_SIZE")) {
        int w = 0, h = 0;
        // Both numbers must be read and be positive: "1024x768" gives 1024 and 768, while "1024"
        // converts only one and throws.
        if (std::sscanf(size, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0)
            throw std::runtime_error(std::string("ZANDREL_E2E_SIZE is not WIDTHxHEIGHT: ") + size);
        options.width = w;
        options.height = h;
    }
    return options;
}

std::string folder(const char* variable, const char* fallback) {
    // Unset and empty both lead to the fallback, unlike the language variable above.
    const char* set = std::getenv(variable);
    return set && *set ? set : fallback;
}

std::string typeName(const IScreen& screen) {
    int status = 0;
    const char* mangled = typeid(screen).name();
    // The demangler allocates the buffer, so it is freed once the text is copied; on failure it is
    // null, which free accepts, and the mangled name is used.
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    // Only the part after the last "::" is kept, so zandrel::GameScreen becomes GameScreen, which
    // fits a file name.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace

Harness::Harness(Options options) : options_(swept(std::move(options))) {
    auto loaded = zandrel::GameSettings::load();
    if (!loaded.settings) throw std::runtime_error(loaded.error);
    zandrel::GameSettings settings = *loaded.settings;
    // A data directory of its own for every run.
    dataDir_ = settings.dataDir + "/e2e-" + options_.name + "-" + std::to_string(options_.width) + "x" +
               std::to_string(options_.height);
    // The name and size repeat from run to run, so whatever an earlier run left is deleted and the
    // game starts without old saves.
    std::filesystem::remove_all(dataDir_);
    settings.dataDir = dataDir_;
    settings.headless = true;
    settings.windowWidth = options_.width;
    settings.windowHeight = options_.height;
    // An empty option keeps the value from the loaded settings.
    if (!options_.serverUrl.empty()) settings.serverUrl = options_.serverUrl;
    if (!options_.caFile.empty()) settings.caFile = options_.caFile;
    if (!options_.signSalt.empty()) settings.signSalt = options_.signSalt;
    if (!options_.signSeparator.empty()) settings.signSeparator = options_.signSeparator;
    if (std::string problem = rt::prepareDataDir(dataDir_); !problem.empty()) throw std::runtime_error(problem);
    zandrel::GameSettings::setCurrent(settings);
    // The order matters: the settings name the new directory, the old store is dropped, the
    // prepared bytes are written, and only then is the store asked for again.
    rt::KeyValueStore::resetInstance();
    if (!options_.storeBytes.empty())
        std::ofstream(dataDir_ + "/stores.sqlite", std::ios::binary) << options_.storeBytes;
    if (!options_.language.empty()) rt::KeyValueStore::instance().set(Localization::USER_LANG, "current", options_.language);

    // One report per test and size (CTest runs each test in a program of its
    // own); the test's first harness empties it.
    const std::string reports = folder("ZANDREL_LAYOUT_REPORT_DIR", ZANDREL_LAYOUT_REPORT_DIR);
    std::filesystem::create_directories(reports);
    std::string test = options_.name;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    // Names of parameterised tests contain slashes, which would be taken for folders in the
    // report's path.
    std::replace(test.begin(), test.end(), '/', '_');
    reportPath_ = reports + "/" + test + "-" + std::to_string(options_.width) + "x" + std::to_string(options_.height) + ".tsv";
    static std::set<std::string> begun;
    if (begun.insert(reportPath_).second) std::ofstream(reportPath_, std::ios::trunc);

    clock_ = std::make_shared<rt::ManualClock>(0);
    rt::AppOptions o;
    o.width = options_.width;
    o.height = options_.height;
    o.headless = true;
    o.clock = clock_;
    app_ = std::make_unique<rt::App>(o);
    // Set before Main::start so that the first switch is pictured too. It captures this harness,
    // so it must not fire once the harness is gone.
    TransitionScreen::instance().setSwitchEndListener([this](const IScreenPtr& screen) {
        ++visited_;
        screenshot(std::to_string(visited_) + "-" + typeName(*screen));
    });
    main_ = Main::start(app_->stage());
}

Harness::~Harness() {
    TransitionScreen::instance().reset();
    Scheduler::instance().reset();
    // The next harness may boot at another size: its pop-up is built for that screen.
    PopUpHandler::removeIfBuilt();
    // Main was started on the app's stage, so it goes before the app.
    main_.reset();
    app_.reset();
    rt::KeyValueStore::resetInstance();
}

rt::Point Harness::design(double x, double y) const {
    const GlobalUtil& g = GlobalUtil::instance();
    // The scaled stage is centred: 960 wide on a screen of 1280, it leaves a left margin of 160.
    double left = (g.fullScreenWidth - GlobalUtil::STAGE_WIDTH * g.scaleFactor) / 2;
    double top = (g.fullScreenHeight - GlobalUtil::STAGE_HEIGHT * g.scaleFactor) / 2;
    return {left + x * g.scaleFactor, top + y * g.scaleFactor};
}

void Harness::step(int64_t ms) {
    // Manual time can run far faster than a real server answers. While requests are pending, the
    // app may therefore get at most 5000 ms ahead of real time: with 6400 ms stepped and 1000 ms
    // really passed, it waits about 400 ms.
    if (options_.serverInRealTime && RequestHandler::instance().pendingCount() > 0) {
        constexpr int64_t MOST_AHEAD_MS = 5000;
        const auto now = std::chrono::steady_clock::now();
        // A negative value means no wait is being measured; requests that overlap share the start
        // of the first.
        if (steppedWhilePending_ < 0) {
            pendingSince_ = now;
            steppedWhilePending_ = 0;
        }
        steppedWhilePending_ += ms;
        auto real = [this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pendingSince_)
                .count();
        };
        while (steppedWhilePending_ - real() > MOST_AHEAD_MS && RequestHandler::instance().pendingCount() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The count is read again after each pump, so the wait ends early once nothing is
            // pending.
            RequestHandler::instance().pump();
        }
    } else {
        steppedWhilePending_ = -1;
    }
    app_->step(ms);
}

void Harness::frames(int n, int64_t ms) {
    for (int i = 0; i < n; ++i) step(ms);
}

bool Harness::runUntil(const std::function<bool()>& condition, int64_t limitMs) {
    // The condition is tested before each step and once after the last. A limit of 100 gives seven
    // steps, 112 ms in all.
    for (int64_t t = 0; t <= limitMs; t += 16) {
        if (condition()) return true;
        step(16);
    }
    return condition();
}

bool Harness::waitForSwitch(int64_t limitMs) {
    // Returns at once when already idle, so the switch must have been started before this call.
    return runUntil([] { return TransitionScreen::instance().state() == TransitionScreen::State::Idle; }, limitMs);
}

void Harness::press(rt::Point p) { app_->input().pointerDown(p.x, p.y); }
void Harness::move(rt::Point p) { app_->input().pointerMove(p.x, p.y); }
void Harness::release(rt::Point p) { app_->input().pointerUp(p.x, p.y); }

void Harness::tap(rt::Point p) {
    press(p);
    // Press and release fall in separate frames, so the game sees the pointer held down for one.
    step();
    release(p);
    step();
}

bool Harness::tapNamed(const std::string& name) {
    auto object = app_->stage().descendantByName(name);
    if (!object) return false;
    const rt::Rect r = object->getBounds(nullptr);
    tap({r.x + r.width / 2, r.y + r.height / 2});
    // True means the object was found and its centre tapped, not that it received the tap:
    // something lying above may take it.
    return true;
}

void Harness::drag(rt::Point from, rt::Point to, int steps) {
    press(from);
    step();
    for (int i = 1; i <= steps; ++i) {
        // The last move has k = 1 and lands exactly on the target before the release.
        double k = static_cast<double>(i) / steps;
        move({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
        step();
    }
    release(to);
    step();
}

void Harness::dragIntoView(const rt::DisplayObject& o) {
    const GlobalUtil& g = GlobalUtil::instance();
    for (int attempt = 0; attempt < 6; ++attempt) {
        const rt::Rect b = o.getBounds(nullptr);
        // Positive when the object lies left of or above the screen's centre, so the content is
        // pulled right or down.
        const double dx = g.fullScreenWidth / 2.0 - (b.x + b.width / 2), dy = g.fullScreenHeight / 2.0 - (b.y + b.height / 2);
        if (std::abs(dx) < 40 && std::abs(dy) < 40) return;
        const rt::Point from{g.fullScreenWidth / 2.0, g.fullScreenHeight / 2.0};
        // One drag covers at most 300 across and 200 down, and the position is measured anew each
        // time: 700 to the left takes drags of 300, 300 and 100 if the content follows fully.
        // After six attempts it gives up silently.
        drag(from, {from.x + std::clamp(dx, -300.0, 300.0), from.y + std::clamp(dy, -200.0, 200.0)}, 30);
        frames(60);  // the coasting ends
    }
}

void Harness::type(const std::string& text) {
    app_->input().textInput(text);
    step();
}

void Harness::key(uint32_t keyCode, uint32_t charCode) {
    app_->input().keyDown(keyCode, charCode);
    // Both events come before the step, so the key is not held across a frame.
    app_->input().keyUp(keyCode, charCode);
    step();
}

std::string Harness::screenshot(const std::string& label) {
    // Read once per process; a later change of the variable has no effect.
    static const std::string pictures = folder("ZANDREL_SCREENSHOT_DIR", ZANDREL_SCREENSHOT_DIR);
    std::string path = pictures + "/" + options_.name + "-" + std::to_string(options_.width) +
                       "x" + std::to_string(options_.height) + "-" + label + ".png";
    app_->screenshot(path);
    checkLayout(label);
    return path;
}

void Harness::checkLayout(const std::string& label) {
    static const LayoutAllowances allowances = LayoutAllowances::fromFile(ZANDREL_LAYOUT_ALLOWANCES);
    const LayoutCheck check(app_->stage());
    textsChecked_ = check.textsChecked();
    const std::string screen = currentScreen() ? typeName(*currentScreen()) : "none";
    const std::string language = Localization::LANGUAGE();
    const std::string size = std::to_string(options_.width) + "x" + std::to_string(options_.height);
    std::ofstream report(reportPath_, std::ios::app);
    for (const LayoutFault& fault : check.faults()) {
        const LayoutAllowances::Entry* kept = allowances.find(fault, screen, language, size);
        // Allowed faults are reported too, with the line of their allowance; 0 in the last column
        // marks one that fails the test.
        report << options_.name << '\t' << label << '\t' << screen << '\t' << language << '\t' << size << '\t'
               << LayoutFault::kindName(fault.kind) << '\t' << fault.what << '\t' << fault.other << '\t'
               << (kept ? kept->line : 0) << '\n';
        if (!kept)
            ADD_FAILURE() << "layout fault on " << screen << " in " << language << " at " << size << " (screenshot "
                          << options_.name << "-" << size << "-" << label << "): " << fault.describe();
    }
}

const IScreenPtr& Harness::currentScreen() const { return TransitionScreen::instance().currentScreen(); }

}  // namespace zandrel::e2e

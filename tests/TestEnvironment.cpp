// Every test program runs headless, with SDL's dummy video and audio drivers
// and a data directory of its own, however it is started. Values already in
// the environment are kept.
#include <cstdlib>

#include "runtime/app/Settings.hpp"

namespace {

const bool environmentSet = [] {
    setenv("ZANDREL_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ZANDREL_DATA_DIR", ZANDREL_TEST_DATA_DIR, 0);
    // The runtime is told its data directory by the program that runs on it.
    rt::Settings::setCurrent(rt::Settings{std::getenv("ZANDREL_DATA_DIR")});
    return true;
}();

}  // namespace

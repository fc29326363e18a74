/*
 * Supplies real time in whole milliseconds from a clock that never runs backwards.
 */
#include <chrono>

#include "runtime/app/Clock.hpp"

namespace rt {

int64_t SteadyClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace rt

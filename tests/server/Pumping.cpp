/*
 * Runs a caller's step and then tests its condition, about once a millisecond; with no time to
 * spend it returns false without a step.
 */
#include "Pumping.hpp"

#include <chrono>
#include <thread>

namespace zandrel::testserver {

bool pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done, int realMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
    while (std::chrono::steady_clock::now() < end) {
        pump();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace zandrel::testserver

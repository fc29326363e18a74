#pragma once

#include <functional>

namespace zandrel::testserver {

// Drives `pump` until `done` holds or `realMs` of real time pass; false when time ran out.
bool pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done, int realMs = 10000);

}  // namespace zandrel::testserver

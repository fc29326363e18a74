#pragma once

#include <cstddef>

namespace zandrel::testserver {

// The process's limit of open files, raised when needed: a thousand stalled
// connections, with a client and a server end each in one test process, are
// past the usual soft limit of 1024.
class OpenFileLimit {
public:
    // Raises the soft limit to at least `wanted` where the hard limit allows,
    // never lowering it; returns the soft limit in force after.
    static std::size_t raiseTo(std::size_t wanted);
    static std::size_t current();
};

}  // namespace zandrel::testserver

#pragma once

#include <cstddef>
#include <string_view>

namespace zandrel::testserver {

// Where a request's body ends, read from its head (request line and headers,
// up to the blank line) before anything else of it is taken.
struct Framing {
    int refusal = 0;           // an HTTP status when the head says no one length
    std::size_t bodyBytes = 0;
};

class RequestFraming {
public:
    // `head` ends with its blank line. Content-Length must come at most once,
    // as digits only: a repeated or a conflicting length is refused (400),
    // as is a transfer coding beside one; a transfer coding alone asks for a
    // length (411).
    static Framing ofHead(std::string_view head);
};

}  // namespace zandrel::testserver

#pragma once

#include <httplib.h>

namespace zandrel::testserver {

// The HTTP library's routing and answers, given requests that have already
// been read whole: the library never waits on a socket of its own.
class RequestRouter : public httplib::Server {
public:
    // Answers the request in `stream`; false when the connection must end
    // (asked for, or the answer could not go out).
    bool answer(httplib::Stream& stream, bool lastOnConnection);
};

}  // namespace zandrel::testserver

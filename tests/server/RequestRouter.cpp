#include "RequestRouter.hpp"

namespace zandrel::testserver {

bool RequestRouter::answer(httplib::Stream& stream, bool lastOnConnection) {
    bool closed = false;
    const bool written = process_request(stream, lastOnConnection, closed, nullptr);
    return written && !closed && !lastOnConnection;
}

}  // namespace zandrel::testserver

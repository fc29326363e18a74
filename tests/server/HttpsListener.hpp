#pragma once

#include <httplib.h>

namespace zandrel::testserver {

// The library's HTTPS server with a deeper queue of connections waiting to be
// taken: its own holds five, and a burst of connections past that waits a
// second or more per retried connect, slow clients and the game alike.
class HttpsListener : public httplib::SSLServer {
public:
    using httplib::SSLServer::SSLServer;

    // After binding: lets the whole system limit of connections wait.
    bool deepenBacklog();
};

}  // namespace zandrel::testserver

#include "HttpsListener.hpp"

#include <sys/socket.h>

namespace zandrel::testserver {

bool HttpsListener::deepenBacklog() {
    // listen() again on a listening socket only changes its queue's length.
    return ::listen(svr_sock_, SOMAXCONN) == 0;
}

}  // namespace zandrel::testserver

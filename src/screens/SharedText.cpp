/*
 * Picks the text id for a request without a readable reply; outcomes not listed count as not
 * connected.
 */
#include "screens/SharedText.hpp"

#include "server/ServerReply.hpp"

namespace zandrel {

const char* SharedText::noReply(ReplyOutcome outcome) {
    switch (outcome) {
        case ReplyOutcome::SERVER_ERROR: return SERVER_TROUBLE;
        case ReplyOutcome::TOO_LARGE: return ERROR_OCCURRED;
        default: return NOT_CONNECTED;
    }
}

}  // namespace zandrel

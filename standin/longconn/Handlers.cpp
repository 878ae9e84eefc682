/*
 * Maps each long-connection message code to its handler; only authentication (444) runs without a
 * session.
 */
#include "standin/longconn/Handlers.h"

namespace standin::longconn {

const std::map<int, Handler>& handlers() {
    static const std::map<int, Handler> table = {
        {kCodeAuthenticate, {&authenticate, false}},
        {kCodeChat, {&chat}},
        {kCodeUnread, {&unread}},
        {kCodeAcknowledge, {&acknowledge}},
    };
    return table;
}

} // namespace standin::longconn

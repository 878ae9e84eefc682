#include "standin/longconn/Handlers.h"

namespace standin::longconn {

// 201 {"msgId", "destType"}: the oldest page of messages of that type still undelivered.
void unread(const Exchange& ex) {
    auto request = ex.payload();
    const auto destType = request ? wholeNumber((*request)["destType"]) : std::nullopt;
    // The cursor ("msgId") is not used: the store knows what each user has not yet
    // acknowledged, and a cursor carried over from the other destination type would skip
    // older messages of this one.
    if (!destType || (*destType != kDestUser && *destType != kDestGroup)) {
        ex.reply(kErrBadPacket);
        return;
    }
    ex.server.sendPage(ex.conn, ex.uid, static_cast<int>(*destType), ex.key);
}

} // namespace standin::longconn

#include "standin/longconn/Handlers.h"

#include <algorithm>

namespace standin::longconn {

using foundation::Value;

// 202 {"list": ids, "destType"}: the listed messages are delivered; the answer repeats them.
void acknowledge(const Exchange& ex) {
    auto request = ex.payload();
    const Value& list = request ? (*request)["list"] : Value();
    const auto destType = request ? wholeNumber((*request)["destType"]) : std::nullopt;
    std::vector<std::int64_t> ids;
    bool valid = list.isArray();
    for (const auto& item : list.items()) {
        const auto id = wholeNumber(item);
        if (!id)
            valid = false;
        else
            ids.push_back(*id);
    }
    if (!valid || !destType) {
        ex.reply(kErrBadPacket);
        return;
    }
    // Every listed id counts, whatever "destType" says: the group pass repeats the friend ids.
    if (auto marked = ex.server.directory().markDelivered(ex.uid, ids); !marked) {
        core::Log::line("standin long connection: acknowledgement not stored: " + marked.error().message);
        ex.reply(kErrServer);
        return;
    }
    ex.replySealed(Value::object({{"list", list}, {"destType", *destType}}));

    // The client asks for another page only after a full one; what a cut page left behind
    // follows here, unasked.
    for (int type : {kDestUser, kDestGroup}) {
        auto& more = ex.conn->moreAfterAck[static_cast<std::size_t>(type)];
        const std::int64_t cutLast = ex.conn->cutPageLastId[static_cast<std::size_t>(type)];
        if (more && *more == ex.uid && std::find(ids.begin(), ids.end(), cutLast) != ids.end()) {
            more.reset();
            ex.server.sendPage(ex.conn, ex.uid, type, ex.key);
        }
    }
}

} // namespace standin::longconn

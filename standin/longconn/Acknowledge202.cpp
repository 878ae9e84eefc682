#include "standin/longconn/Handlers.h"

#include <algorithm>

namespace standin::longconn {

using foundation::Value;

namespace {

// Ids kept per connection to skip what it acknowledged before; past this the memory is
// given up and the store asked again.
constexpr std::size_t kMaxRemembered = 200'000;

Value idList(const std::vector<std::int64_t>& ids) {
    Value list = Value::array({});
    for (auto id : ids)
        list.append(id);
    return list;
}

} // namespace

// 202 {"list": ids, "destType"}: the listed messages are delivered; the answer lists those
// this acknowledgement marked (the client repeats every id of its pull in each one, so the
// whole list soon outgrows a frame).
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
    auto& acknowledged = ex.conn->acknowledged;
    if (acknowledged.size() > kMaxRemembered) acknowledged.clear();
    std::vector<std::int64_t> fresh;
    for (auto id : ids)
        if (acknowledged.insert(id).second) fresh.push_back(id);
    if (auto marked = ex.server.directory().markDelivered(ex.uid, fresh); !marked) {
        for (auto id : fresh)
            acknowledged.erase(id);
        core::Log::line("standin long connection: acknowledgement not stored: " + marked.error().message);
        ex.reply(kErrServer);
        return;
    }
    Value answer = Value::object({{"list", idList(fresh)}, {"destType", *destType}});
    auto sealed = FrameCodec::sealPayload(answer, ex.key);
    // More news than a frame holds (a first acknowledgement of a long pull): the answer
    // names none of them; the client only logs it.
    if (sealed && !ex.server.fitsAnswer(ex.code, *sealed)) {
        answer.set("list", Value::array({}));
        sealed = FrameCodec::sealPayload(answer, ex.key);
    }
    if (sealed)
        ex.replyWithSealed(std::move(*sealed));
    else
        ex.reply(kErrServer);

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

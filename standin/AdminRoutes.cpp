/*
 * Serves a loopback-only admin interface over a fixed table of POST routes. Each route's handler
 * reads a JSON object and answers an Answer (HTTP status plus body), which mountEndpoint writes
 * out as JSON. Before any handler runs, admit checks the caller's address, the admin token, the
 * body's nesting depth and that the body parses to an object. Handlers validate every field first,
 * then act on the store, notices, faults, SMS outbox and clock, and on the long connection when
 * context.socket is set. Error bodies carry "err" 1 (access), 2 (nothing to act on or refused), 90
 * (malformed input) or 99 (server side or no socket).
 */
#include "standin/AdminRoutes.h"

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Json.h"
#include "standin/ApiRoutes.h"
#include "standin/Circle.h"
#include "standin/CircleNews.h"
#include "standin/Directory.h"
#include "standin/Faults.h"
#include "standin/JsonRoutes.h"
#include "standin/Notices.h"
#include "standin/RouteContext.h"
#include "standin/SmsOutbox.h"
#include "standin/Store.h"
#include "standin/Wire.h"

#include <algorithm>
#include <functional>
#include <httplib.h>
#include <map>

namespace standin {

using foundation::Value;

namespace {

using Answer = AdminRoutes::Answer;

// Every success answers 200 with "err" 0 plus the handler's extra keys copied over it; for example
// ok({"expired": 2}) gives {"err": 0, "expired": 2}.
Answer ok(Value extra = Value::object({})) {
    Value body = Value::object({{"err", 0}});
    for (const auto& [k, v] : extra.dict())
        body.set(k, v);
    return {200, body};
}

Answer refused(int status, int err, const std::string& message) {
    return {status, Value::object({{"err", err}, {"msg", message}})};
}

// Malformed or missing fields always answer 400 with "err" 90.
Answer bad(const std::string& message) {
    return refused(400, 90, message);
}

bool isLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// An absent key gives nullopt and leaves the flag alone; a present non-integer also gives nullopt
// but sets the flag. The flag is only ever set, never cleared, so a caller can read several keys
// and then report all type errors with one message.
std::optional<int> optionalInt(const Value& body, const char* key, bool& wrongType) {
    const Value& v = body[key];
    if (v.isNothing()) return std::nullopt;
    if (!v.isInteger()) {
        wrongType = true;
        return std::nullopt;
    }
    return v.intValue();
}

// A list of user ids, or nothing when it is not one.
std::optional<std::vector<std::int64_t>> uidList(const Value& v) {
    // One non-integer item rejects the whole list. An empty array gives an empty vector, not
    // nullopt.
    if (!v.isArray()) return std::nullopt;
    std::vector<std::int64_t> out;
    for (const auto& item : v.items()) {
        if (!item.isInteger()) return std::nullopt;
        out.push_back(item.integerValue());
    }
    return out;
}

Value uidArray(const std::vector<std::int64_t>& uids) {
    Value out = Value::array({});
    for (auto uid : uids)
        out.append(uid);
    return out;
}

// Pushes to each of the users who is online; gives those reached.
std::vector<std::int64_t> pushToOnline(LongConnectionAdmin& socket, const std::vector<std::int64_t>& uids,
                                       int code, const Value& payload) {
    std::vector<std::int64_t> reached;
    // std::binary_search needs onlineUsers() sorted ascending. A user counts as reached only when
    // online and when push reports success. A uid listed twice is pushed to twice.
    const auto online = socket.onlineUsers();
    for (auto uid : uids)
        if (std::binary_search(online.begin(), online.end(), uid) && socket.push(uid, code, payload))
            reached.push_back(uid);
    return reached;
}

// The shared answer of every action that needs the long connection when none is running.
Answer adminNeedSocket() {
    return refused(503, 99, "no long-connection server is running");
}

// Without "url", only the status changes and the last URL set stays. With "url", both are replaced
// together.
Answer adminVersion(const RouteContext& context, const Value& b) {
    if (!b["status"].isInteger()) return bad("\"status\" must be an integer");
    if (b["url"].isNothing()) {
        context.version.setStatus(b["status"].intValue());
    } else {
        if (!b["url"].isText()) return bad("\"url\" must be a text");
        context.version.set(b["status"].intValue(), b["url"].text());
    }
    return ok();
}

// "ssid" wins when both keys are given. A "uid" expands to every session the store lists for that
// user, which may be none; then the answer is "expired" 0.
Answer adminExpireSession(const RouteContext& context, const Value& b) {
    std::vector<std::string> ssids;
    if (b["ssid"].isText()) {
        ssids.push_back(b["ssid"].text());
    } else if (b["uid"].isInteger()) {
        ssids = context.store.sessionsOf(b["uid"].integerValue());
    } else {
        return bad("give \"ssid\" (text) or \"uid\" (integer)");
    }
    int expired = 0;
    for (const auto& ssid : ssids) {
        // Sessions the store does not end are neither counted nor announced, so the socket hears
        // only of real endings.
        if (!context.store.endSession(ssid)) continue;
        ++expired;
        if (context.socket) context.socket->sessionEnded(ssid);
    }
    return ok(Value::object({{"expired", expired}}));
}

Answer adminPush(const RouteContext& context, const Value& b) {
    const int code = b["code"].intValue();
    // "code" is read before its type is checked. The || chain rejects a non-integer before the
    // value is compared, so only integer 604, 605 or 606 get through.
    if (!b["uid"].isInteger() || !b["code"].isInteger() || (code != 604 && code != 605 && code != 606))
        return bad("give \"uid\" and \"code\" 604, 605 or 606");
    if (!b["data"].isArray()) return bad("\"data\" must be a list");
    if (!context.socket) return adminNeedSocket();
    // A push the socket refuses (for example to a user not connected) answers 409 with "err" 2 and
    // the socket's message.
    if (auto st = context.socket->push(b["uid"].integerValue(), code, b["data"]); !st)
        return refused(409, 2, st.error().message);
    return ok();
}

Answer adminSendCode(const RouteContext& context, std::int64_t uid, int code) {
    if (!context.socket) return adminNeedSocket();
    if (auto st = context.socket->sendSignal(uid, code); !st) return refused(409, 2, st.error().message);
    return ok();
}

Answer adminSend(const RouteContext& context, const Value& b) {
    const int code = b["code"].intValue();
    // Same pattern as /admin/push, but with the signal codes 306, 445 and 990, which carry no
    // payload.
    if (!b["uid"].isInteger() || !b["code"].isInteger() || (code != 306 && code != 445 && code != 990))
        return bad("give \"uid\" and \"code\" 306, 445 or 990");
    return adminSendCode(context, b["uid"].integerValue(), code);
}

// Shorthand for /admin/send with code 306.
Answer adminLoggedInElsewhere(const RouteContext& context, const Value& b) {
    if (!b["uid"].isInteger()) return bad("\"uid\" must be an integer");
    return adminSendCode(context, b["uid"].integerValue(), 306);
}

Answer adminChat(const RouteContext& context, const Value& b) {
    const auto from = readNumber(b["from"]);
    const auto destId = readNumber(b["destId"]);
    const Value& destType = b["destType"];
    const Value& msgType = b["msgType"];
    // "from" and "destId" go through readNumber, so they may come in any form it accepts. The two
    // type fields may be absent but not of another type.
    if (!from || !destId || !b["content"].isText() || (!destType.isNothing() && !destType.isInteger()) ||
        (!msgType.isNothing() && !msgType.isInteger()))
        return bad("give \"from\", \"destId\" and \"content\"; \"destType\" and \"msgType\" are integers");
    if (!context.socket) return adminNeedSocket();
    ChatMessage m;
    m.senderId = *from;
    m.destId = *destId;
    // Absent fields default to a chat to a user (kDestUser) and message type 0.
    m.destType = destType.isNothing() ? kDestUser : destType.intValue();
    m.msgType = msgType.isNothing() ? 0 : msgType.intValue();
    m.content = b["content"].text();
    auto id = context.socket->sendChat(m);
    // The error code sendChat reports becomes the answer's "err" as it is.
    if (!id) return refused(409, id.error().code, id.error().message);
    return ok(Value::object({{"msgId", *id}}));
}

Answer adminNotice(const RouteContext& context, const Value& b) {
    Store& store = context.store;
    Notices::NewNotice n;
    n.category = b["category"].intValue();
    // intValue is read before the type check. The || chain still rejects a non-integer, and only 1
    // to 4 pass.
    if (!b["category"].isInteger() || n.category < 1 || n.category > 4)
        return bad("\"category\" must be 1, 2, 3 or 4");
    if (!b["title"].isText()) return bad("\"title\" must be a text");
    // All optional fields are type-checked before any recipient lookup or write, so a rejected
    // request changes nothing.
    for (const char* key : {"subTitle", "time", "relateType", "relateId"})
        if (!b[key].isNothing() && !b[key].isText())
            return bad(std::string("\"") + key + "\" must be a text");
    for (const char* key : {"operationType", "deleteAfterOpen"})
        if (!b[key].isNothing() && !b[key].isInteger())
            return bad(std::string("\"") + key + "\" must be an integer");
    if (!b["msg"].isNothing() && !b["msg"].isDictionary()) return bad("\"msg\" must be an object");
    std::vector<std::int64_t> to;
    // "all" means every user row at the time of the call, in uid order. A user added later does
    // not receive this notice.
    if (b["to"].isText() && b["to"].text() == "all") {
        auto rows = store.query("SELECT uid FROM users ORDER BY uid");
        if (!rows) return refused(500, 99, rows.error().message);
        for (const auto& r : *rows)
            to.push_back(r["uid"].integerValue());
    } else if (auto list = uidList(b["to"])) {
        // Each listed uid must exist. The first missing one answers 409 and nothing is stored,
        // even if other uids in the list are valid.
        for (auto uid : *list)
            if (!store.userByUid(uid)) return refused(409, 2, "no user " + std::to_string(uid));
        to = *list;
    } else {
        return bad("\"to\" must be a list of user ids or \"all\"");
    }
    n.title = b["title"].text();
    n.subTitle = b["subTitle"].stringValue();
    n.time = b["time"].stringValue();
    n.relateType = b["relateType"].stringValue();
    n.relateId = b["relateId"].stringValue();
    n.operationType = b["operationType"].intValue();
    n.deleteAfterOpen = b["deleteAfterOpen"].intValue();
    if (b["msg"].isDictionary()) n.msg = b["msg"];
    // The stored notice comes back from add and is pushed as code 604 inside a one-element array.
    // Without a socket it is only stored, and "pushed" is an empty list.
    auto made = context.notices.add(n, to);
    if (!made) return refused(500, 99, made.error().message);
    const auto pushed = context.socket ? pushToOnline(*context.socket, to, 604, Value::array({*made}))
                                       : std::vector<std::int64_t>{};
    return ok(Value::object({{"id", (*made)["id"]}, {"pushed", uidArray(pushed)}}));
}

// The recipients of a recalled chat message; it is no longer delivered to those who have not
// pulled it yet.
core::Result<std::vector<std::int64_t>> recallChatMessage(Store& store, std::int64_t id) {
    // The recipients are read and the undelivered rows deleted in one transaction, so the returned
    // list matches what was withdrawn. Recipients who already pulled the message are still listed,
    // so they also receive the 606 recall.
    std::vector<std::int64_t> recipients;
    auto done = store.transaction([&](foundation::Database&) -> core::Status {
        auto rows =
            store.query("SELECT recipient FROM deliveries WHERE messageId=? ORDER BY recipient", {id});
        if (!rows) return rows.error();
        for (const auto& r : *rows)
            recipients.push_back(r["recipient"].integerValue());
        return store.run("DELETE FROM deliveries WHERE messageId=? AND delivered=0", {id});
    });
    if (!done) return done.error();
    return recipients;
}

Answer adminRecall(const RouteContext& context, const Value& b) {
    const int category = b["category"].intValue();
    const auto id = readNumber(b["id"]);
    // "category" is checked before it is used. "id" goes through readNumber, and "message" is the
    // text the 606 push carries.
    if (!b["category"].isInteger() || category < 1 || category > 3 || !id || !b["message"].isText())
        return bad("give \"category\" 1, 2 or 3, \"id\" and \"message\"");
    // When "to" is given, it narrows (category 1 and 2) or replaces (category 3) the set of users
    // recalled to. An empty list is allowed.
    std::optional<std::vector<std::int64_t>> only;
    if (!b["to"].isNothing()) {
        only = uidList(b["to"]);
        if (!only) return bad("\"to\" must be a list of user ids");
    }
    std::vector<std::int64_t> to;
    if (category == 1) {
        // Withdrawn from the lists too, so that the next "/v4/all" does not bring it back.
        if (only) {
            // Each user's recall is done separately and the users it reached are appended. A store
            // failure partway answers 500, and earlier users stay recalled.
            for (auto uid : *only) {
                auto had = context.notices.recall(*id, uid);
                if (!had) return refused(500, 99, had.error().message);
                to.insert(to.end(), had->begin(), had->end());
            }
        } else {
            auto had = context.notices.recall(*id, std::nullopt);
            if (!had) return refused(500, 99, had.error().message);
            to = *had;
        }
        // A notice none of these users holds answers 409. The same happens when "to" is an empty
        // list.
        if (to.empty()) return refused(409, 2, "no such notice for these users");
    } else if (category == 2) {
        auto recipients = recallChatMessage(context.store, *id);
        if (!recipients) return refused(500, 99, recipients.error().message);
        if (recipients->empty()) return refused(409, 2, "no such chat message");
        // The message is withdrawn from every pending delivery, but only the recipients inside
        // "to" are told.
        for (auto uid : *recipients)
            if (!only || std::find(only->begin(), only->end(), uid) != only->end()) to.push_back(uid);
    } else {
        // The post leaves the circle, so that no page brings it back; the recall goes to whom it
        // names, else to everyone online.
        if (auto s = Circle(context.store).removePost(*id); !s) return refused(500, 99, s.error().message);
        // Category 3 without "to" and without a socket leaves "to" empty. The post is still
        // removed, and "pushed" comes back empty.
        to = only ? *only : (context.socket ? context.socket->onlineUsers() : std::vector<std::int64_t>{});
    }
    const Value item = Value::object({{"id", *id}, {"message", b["message"].text()}, {"category", category}});
    // Every category pushes the same 606 item, as a one-element array, to those of "to" who are
    // online.
    const auto pushed = context.socket ? pushToOnline(*context.socket, to, 606, Value::array({item}))
                                       : std::vector<std::int64_t>{};
    return ok(Value::object({{"pushed", uidArray(pushed)}}));
}

Answer adminFeedback(const RouteContext& context, const Value&) {
    // The LEFT JOIN keeps feedback whose user row no longer exists. The rows come in insertion
    // order of their ids.
    auto rows =
        context.store.query("SELECT f.id, f.uid, u.account, f.content, f.hash, f.time FROM feedback f "
                            "LEFT JOIN users u ON u.uid = f.uid ORDER BY f.id");
    if (!rows) return refused(500, 99, rows.error().message);
    Value list = Value::array({});
    for (const auto& r : *rows)
        list.append(Value::object({{"id", r["id"].integerValue()},
                                   {"uid", r["uid"].integerValue()},
                                   {"account", r["account"].stringValue()},
                                   {"content", r["content"].stringValue()},
                                   {"hash", r["hash"].stringValue()},
                                   {"time", r["time"].stringValue()}}));
    return ok(Value::object({{"list", list}}));
}

Answer adminSocketFault(const RouteContext& context, const Value& b, const std::optional<int>& delay,
                        const std::optional<int>& err, const std::optional<int>& count,
                        const std::optional<int>& code) {
    // Reached when the body has no text "path". The map turns the "socket" text into a fault kind.
    static const std::map<std::string, LongConnectionFault::Kind> kinds = {
        {"garble", LongConnectionFault::Kind::Garble},
        {"delay", LongConnectionFault::Kind::Delay},
        {"error", LongConnectionFault::Kind::Error}};
    // find runs before the type check. A non-text "socket" is still rejected by the isText test
    // that follows.
    const auto kind = kinds.find(b["socket"].stringValue());
    if (!b["socket"].isText() || kind == kinds.end())
        return bad("give \"path\" (HTTP) or \"socket\": garble, delay or error");
    // A delay fault needs at least one second. An error fault needs an "err" to answer with.
    // Garble needs neither.
    if (kind->second == LongConnectionFault::Kind::Delay && (!delay || *delay < 1))
        return bad("\"delaySeconds\" of at least 1 is needed");
    if (kind->second == LongConnectionFault::Kind::Error && !err) return bad("\"err\" is needed");
    if (!context.socket) return adminNeedSocket();
    LongConnectionFault fault;
    fault.kind = kind->second;
    // A missing "code" becomes 0, and a missing "count" becomes 1, so the fault fires once.
    fault.code = code.value_or(0);
    fault.uid = b["uid"].integerValue();
    fault.count = count.value_or(1);
    fault.delay = core::seconds(delay.value_or(0));
    fault.err = err.value_or(0);
    // A fault the socket rejects is answered as bad input, 400 with "err" 90.
    if (auto st = context.socket->injectFault(fault); !st) return bad(st.error().message);
    return ok();
}

Answer adminFault(const RouteContext& context, const Value& b) {
    // The four optional integers and "uid" are type-checked together first, so a body with several
    // wrong fields gets a single answer.
    bool wrongType = false;
    const auto delay = optionalInt(b, "delaySeconds", wrongType);
    const auto err = optionalInt(b, "err", wrongType);
    const auto count = optionalInt(b, "count", wrongType);
    const auto code = optionalInt(b, "code", wrongType);
    if (!b["uid"].isNothing() && !b["uid"].isInteger()) wrongType = true;
    if (wrongType) return bad("delaySeconds, err, count, code and uid must be integers");
    // "delaySeconds" of 0 passes here and is useful only for HTTP faults. Socket delay faults need
    // at least 1, checked in adminSocketFault.
    if (delay && (*delay < 0 || *delay > 600)) return bad("\"delaySeconds\" must be from 0 to 600");
    if (count && *count < 1) return bad("\"count\" must be at least 1");
    if (!b["drop"].isNothing() && !b["drop"].isBool()) return bad("\"drop\" must be true or false");
    const bool drop = b["drop"].boolValue();
    // The socket branch needs the integer checks above but not the "drop" rules below.
    if (!b["path"].isText()) return adminSocketFault(context, b, delay, err, count, code);
    if (drop && err) return bad("\"drop\" gives no answer, so no \"err\"");
    // An HTTP fault needs some effect. {"path": "/v2/login", "delaySeconds": 0} passes, because a
    // present 0 still counts as given.
    if (!delay && !err && !drop) return bad("give \"delaySeconds\", \"err\" or \"drop\"");
    // The path is stored as it is; "count" defaults to one matching request.
    context.faults.add(HttpFault{b["path"].text(), delay.value_or(0), err, count.value_or(1), drop});
    return ok();
}

// HTTP faults are cleared even when no socket runs; socket faults only when one does.
Answer adminClearFaults(const RouteContext& context, const Value&) {
    context.faults.clear();
    if (context.socket) context.socket->clearFaults();
    return ok();
}

// The circle as any user adds to it, whatever that user may see.
Answer adminCirclePost(const RouteContext& context, const Value& b) {
    const auto uid = readNumber(b["uid"]);
    const auto audience = Circle::audienceOf(b["audience"]);
    std::vector<std::string> files;
    for (const Value& key : b["files"].items())
        files.push_back(key.stringValue());
    if (!uid || !audience || !b["content"].isText() || (!b["files"].isNothing() && !b["files"].isArray()) ||
        (!b["time"].isNothing() && !b["time"].isText()))
        return bad(
            "give \"uid\", \"audience\" (codes 1, 2, 4) and \"content\"; \"files\" a list, \"time\" a text");
    // The user must exist before anything is stored; otherwise the answer is 409 with "err" 2.
    if (!context.store.userByUid(*uid)) return refused(409, 2, "no such user");
    auto id =
        Circle(context.store).addPost(*uid, *audience, b["content"].text(), files, b["time"].stringValue());
    if (!id) return refused(500, 99, id.error().message);
    // The news goes out only after the post is stored, so it can name the new id.
    CircleNews::newPost(context, *id);
    return ok(Value::object({{"postId", *id}}));
}

// An absent "praised" means praise. A gone post or unknown user answers 409 before anything is
// written.
Answer adminCirclePraise(const RouteContext& context, const Value& b) {
    const auto uid = readNumber(b["uid"]);
    const auto postId = readId(b["postId"]);
    if (!uid || !postId || (!b["praised"].isNothing() && !b["praised"].isBool()))
        return bad("give \"uid\" and \"postId\"; \"praised\" false withdraws");
    const Circle circle(context.store);
    if (!context.store.userByUid(*uid) || circle.access(*uid, *postId) == Circle::Access::Gone)
        return refused(409, 2, "no such user or post");
    const bool praised = b["praised"].isNothing() || b["praised"].boolValue();
    const auto isNew = circle.setPraise(*uid, *postId, praised);
    if (!isNew) return refused(500, 99, isNew.error().message);
    // The reaction news is sent only when setPraise reports a new praise. Repeating a praise sends
    // nothing.
    if (*isNew) CircleNews::newReaction(context, *uid, *postId);
    return ok();
}

Answer adminCircleComment(const RouteContext& context, const Value& b) {
    const auto uid = readNumber(b["uid"]);
    const auto postId = readId(b["postId"]);
    if (!uid || !postId || !b["content"].isText() || (!b["time"].isNothing() && !b["time"].isText()))
        return bad("give \"uid\", \"postId\" and \"content\"; \"time\" a text");
    const Circle circle(context.store);
    if (!context.store.userByUid(*uid) || circle.access(*uid, *postId) == Circle::Access::Gone)
        return refused(409, 2, "no such user or post");
    auto id = circle.addComment(*uid, *postId, b["content"].text(), b["time"].stringValue());
    if (!id) return refused(500, 99, id.error().message);
    // Unlike a praise, every stored comment sends reaction news.
    CircleNews::newReaction(context, *uid, *postId);
    return ok(Value::object({{"commentId", *id}}));
}

// {"phone"} -> the code the number can use now as "code", and the codes sent to it within the
// day, oldest first; 2 when no code can be used.
Answer adminSms(const RouteContext& context, const Value& b) {
    if (!b["phone"].isText()) return bad("give \"phone\"");
    const auto code = context.sms.usableCode(b["phone"].text());
    // With no usable code the answer is 404 with "err" 2, and the list of the day's codes is not
    // given.
    if (!code) return refused(404, 2, "no code for this number");
    Value list = Value::array({});
    for (const auto& sent : context.sms.codesOfTheDay(b["phone"].text()))
        list.append(sent);
    return ok(Value::object({{"code", *code}, {"codes", list}}));
}

// {"advanceSeconds"} -> the clock of the locks, the SMS codes and the bounds moves that far
// forward, so that a script passes a lock's time without waiting for it; {"aheadSeconds"}:
// how far it is ahead of the steady clock now. It never goes back.
Answer adminClock(const RouteContext& context, const Value& b) {
    // 366 days, or 31,622,400 seconds. For example, 86400 is accepted, while 0 or 31,622,401
    // answer 400.
    constexpr std::int64_t kMostSeconds = 366LL * 24 * 3600;
    const Value& by = b["advanceSeconds"];
    if (!by.isInteger() || by.integerValue() < 1 || by.integerValue() > kMostSeconds)
        return bad("\"advanceSeconds\" must be a whole number of seconds from 1 to a year");
    // advance returns the clock's total lead, not this step. So the answer shows how far all
    // advances so far have moved it.
    const auto ahead = context.clock.advance(std::chrono::seconds(by.integerValue()));
    return ok(Value::object({{"aheadSeconds", static_cast<std::int64_t>(ahead.count())}}));
}

// Every request: loopback only, the token, a JSON object; then the handler.
Answer admit(const RouteContext& context, const httplib::Request& req, const AdminRoutes::Handler& handler) {
    // The address is checked before the token, so remote callers get 403 whatever they send. With
    // an empty configured token, every request answers 401. The token comparison uses
    // constantTimeEquals.
    const std::string& token = context.adminToken;
    if (!isLoopback(req.remote_addr)) return refused(403, 1, "the admin interface answers loopback only");
    if (token.empty() || !crypto::constantTimeEquals(req.get_header_value(AdminRoutes::kTokenHeader), token))
        return refused(401, 1, "admin token required");
    // Nesting depth is checked on the raw text before parsing, which bounds how deep the parser
    // goes.
    if (!nestingWithin(req.body, 32)) return bad("the body nests too deeply");
    // An empty body is read as {}, so routes like /admin/feedback and /admin/clearFaults need no
    // body.
    auto body = foundation::json::parse(req.body.empty() ? "{}" : req.body);
    if (!body || !body->isDictionary()) return bad("the body must be a JSON object");
    return handler(context, body.value());
}

} // namespace

// Each path in the table becomes one POST endpoint on context.admin, with the same checks in
// front.
void AdminRoutes::mount(const RouteContext& context) {
    using Handler = Answer (*)(const RouteContext&, const Value&);
    const std::pair<const char*, Handler> routes[] = {
        {"/admin/version", &adminVersion},
        {"/admin/expireSession", &adminExpireSession},
        {"/admin/push", &adminPush},
        {"/admin/send", &adminSend},
        {"/admin/loggedInElsewhere", &adminLoggedInElsewhere},
        {"/admin/chat", &adminChat},
        {"/admin/notice", &adminNotice},
        {"/admin/recall", &adminRecall},
        {"/admin/feedback", &adminFeedback},
        {"/admin/fault", &adminFault},
        {"/admin/clearFaults", &adminClearFaults},
        {"/admin/circle/post", &adminCirclePost},
        {"/admin/circle/praise", &adminCirclePraise},
        {"/admin/circle/comment", &adminCircleComment},
        {"/admin/sms", &adminSms},
        {"/admin/clock", &adminClock},
    };
    for (const auto& [path, handler] : routes)
        mountEndpoint(context, path, handler);
}

// The lambda captures context by reference, so the RouteContext must outlive the admin server.
void AdminRoutes::mountEndpoint(const RouteContext& context, const std::string& path, Handler handler) {
    context.admin.Post(path, [&context, handler](const httplib::Request& req, httplib::Response& res) {
        const Answer a = admit(context, req, handler);
        // If writing the JSON fails, the body falls back to "{}" and the handler's status is kept.
        auto text = foundation::json::write(a.body);
        res.status = a.status;
        res.set_content(text ? *text : "{}", "application/json; charset=utf-8");
    });
}

} // namespace standin

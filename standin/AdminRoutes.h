#pragma once

namespace standin {

struct RouteContext;

// The admin interface: loopback only, every request carries the admin token in the
// "X-Admin-Token" header. JSON POST bodies; answers {"err": 0, ...} or {"err": code, "msg"}.
//
//   /admin/version           {"status": n, "url"?: text}         what "/app/version" answers
//   /admin/expireSession     {"ssid": text} or {"uid": n}        sessions end; the socket hears of it
//   /admin/push              {"uid", "code": 604|605|606, "data": [...]}
//   /admin/send              {"uid", "code": 306|445|990}
//   /admin/loggedInElsewhere {"uid"}                             sends 306
//   /admin/chat              {"from", "destId", "destType"?: 0|1, "content", "msgType"?: 0|1|2}
//                            a chat message as that user sends it; answers {"err": 0, "msgId"}
//   /admin/notice            {"to": [uid...] | "all", "category": 1-4, "title", "subTitle"?,
//                             "operationType"?, "deleteAfterOpen"?, "msg"?, "time"?}
//                            stored, then pushed (604) to the recipients online; {"err": 0, "id", "pushed"}
//   /admin/recall            {"category": 1 notice | 2 chat message | 3 post, "id", "message",
//                             "to"?: [uid...]}  withdrawn, then pushed (606); {"err": 0, "pushed"}
//   /admin/feedback          {}                                  {"err": 0, "list": [{"id", "uid", "account",
//                                                                 "content", "hash", "time"}]}
//   /admin/fault             HTTP:   {"path": "/v2/login", "delaySeconds"?: n, "err"?: code, "count"?: n}
//                            socket: {"socket": "garble"|"delay"|"error", "code"?, "uid"?, "delaySeconds"?,
//                                     "err"?, "count"?}   (code, uid: 0 or absent matches any)
//   /admin/clearFaults       {}                                  drops pending HTTP and socket faults
//   /admin/circle/post       {"uid", "audience": [1|2|4...], "content", "files"?: [key...], "time"?}
//                            a post as that user makes it; {"err": 0, "postId"}
//   /admin/circle/praise     {"uid", "postId", "praised"?: false to withdraw}
//   /admin/circle/comment    {"uid", "postId", "content", "time"?}   {"err": 0, "commentId"}
class AdminRoutes {
public:
    static constexpr const char* kTokenHeader = "X-Admin-Token";

    // Without a long connection (context.socket null) the socket actions answer that none runs.
    static void mount(const RouteContext& context);
};

} // namespace standin

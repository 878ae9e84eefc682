#pragma once

#include "platform/core/Clock.h"
#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// Destination types of a chat message as they travel on the long connection.
inline constexpr int kDestUser = 0;
inline constexpr int kDestGroup = 1;

struct UserRecord {
    std::int64_t id = 0;
    std::string fullName; // "xm"
};

// A live session as the long connection needs it.
struct SessionRecord {
    std::int64_t uid = 0;
    // The user's payload key material: 32 hex characters, the MD5 hex of the password digest
    // that logged in. It lives with the session only; the store keeps no digest.
    std::string payloadKey;
    // Seconds since the epoch at which it ends; 0 for a session without an end.
    std::int64_t expiresAt = 0;
};

struct ChatMessage {
    std::int64_t id = 0; // given by the store
    std::int64_t senderId = 0;
    std::string senderName; // the sender's full name, filled in by the store when it reads messages
    std::int64_t destId = 0;
    int destType = kDestUser;
    int msgType = 0; // 0 text, 1 picture, 2 voice
    std::string content;
    std::string hash;
    std::string sendTime; // "yyyy-MM-dd HH:mm:ss", local time
};

// What the long-connection server needs from the stand-in's store. The server calls it
// only from the thread that runs its loop; the store is shared with the HTTP servers, so
// an implementation guards its own state (one mutex around the database is enough).
class Directory {
public:
    virtual ~Directory() = default;

    // A live session; nothing for an unknown, ended or expired session id.
    virtual std::optional<SessionRecord> session(const std::string& ssid) = 0;
    virtual std::optional<UserRecord> user(std::int64_t uid) = 0;
    // The members of a chat group (the sender included when a member); nothing when there
    // is no such group.
    virtual std::optional<std::vector<std::int64_t>> groupMembers(std::int64_t groupId) = 0;

    // Stores a message (its id is ignored) and records it as undelivered for each
    // recipient. Returns the new id; ids grow with every message.
    virtual core::Result<std::int64_t> storeMessage(const ChatMessage& message,
                                                    const std::vector<std::int64_t>& recipients) = 0;
    // The message of this sender with this hash stored within the last day (id, send time and
    // the rest filled in): a resend of it is the same message.
    virtual std::optional<ChatMessage> recentMessage(std::int64_t sender, const std::string& hash) = 0;
    // Messages of that destination type still undelivered to the recipient, oldest (lowest
    // id) first, at most limit of them, with senderName filled in.
    virtual core::Result<std::vector<ChatMessage>> undeliveredMessages(std::int64_t recipient, int destType,
                                                                       std::size_t limit) = 0;
    // Marks the listed messages delivered to the recipient; ids that were not addressed to
    // the recipient are ignored. Returns how many changed.
    virtual core::Result<std::size_t> markDelivered(std::int64_t recipient,
                                                    const std::vector<std::int64_t>& ids) = 0;
    // Takes a message that can never reach the recipient off the recipient's queue, so that
    // the messages behind it go on.
    virtual core::Status dropUndeliverable(std::int64_t recipient, std::int64_t id) = 0;

    // Ends a session: session() gives nothing for it afterwards. False when unknown.
    virtual bool expireSession(const std::string& ssid) = 0;

    // Runs fn as one transaction: what it stored is durable once this returns success, and
    // nothing of it is kept when this fails. The server answers a batch only afterwards.
    virtual core::Status batch(const std::function<core::Status()>& fn) = 0;
};

// A fault for tests and people to see how the client copes. It applies to the next
// `count` frames that match it and then ends by itself; 0 in `code` or `uid` matches any.
struct LongConnectionFault {
    enum class Kind {
        Garble, // the outbound frame is replaced by text that no client can decode
        Delay,  // the outbound frame goes out `delay` later (frames behind it keep their order)
        Error,  // the request is not carried out and is answered {"code", "err": err} without data
    };
    Kind kind = Kind::Garble;
    int code = 0;         // message code of the frame (Error: of the request)
    std::int64_t uid = 0; // user of the connection (Error: of the request's session)
    int count = 1;
    core::Duration delay{};
    int err = 0;
};

// What the long-connection server offers to the admin interface and to tests. Every entry
// point is safe to call from any thread: the work runs on the server's loop. Calls made
// from another thread wait (a few seconds at most) for the loop to carry them out.
class LongConnectionAdmin {
public:
    virtual ~LongConnectionAdmin() = default;

    // Pushes 604 (notices), 605 (circle news) or 606 (recalls) to the connection of a user
    // who is online: payload is the JSON array that goes, enciphered with the user's
    // password key, under "data"; the envelope carries "err" 0. An error when the code is
    // not one of these, the user is unknown or not online, or the frame would be too long.
    virtual core::Status push(std::int64_t uid, int code, const foundation::Value& payload) = 0;
    // Sends a chat message as the sender would over 200, without a connection of the sender's:
    // stored for its recipients and handed at once to those who are online. The sender and
    // the message type are taken from message, id and send time are given here. Errors carry
    // the 200 answer's code: 2 unknown user or group, 1 sender not in the group, 90 bad
    // message, 99 store failure.
    virtual core::Result<std::int64_t> sendChat(const ChatMessage& message) = 0;
    // A password change: the session's payload key is now that of the new password, and so
    // is the key of the connections authenticated with it.
    virtual void sessionKeyChanged(const std::string& ssid) = 0;
    // Sends the bare signal 306 (logged in elsewhere), 445 (connect again) or 990 (re-arm
    // reading) with "err" 0 to the user's connection. An error when not online.
    virtual core::Status sendSignal(std::int64_t uid, int code) = 0;
    // Expires the session in the directory and ends it on its connections (as sessionEnded);
    // later requests carrying it are answered with "err" 30.
    virtual core::Status expireSession(const std::string& ssid) = 0;
    // Users who have an authenticated connection, in ascending order.
    virtual std::vector<std::int64_t> onlineUsers() = 0;

    // A session that has already ended for its client elsewhere (an expiry, a change or reset
    // of the password): each connection authenticated with it hears {"code": 444, "err": 30} at
    // once, so that its client logs in again now, and is detached, with a fresh deadline to
    // authenticate on it again. The directory is not touched.
    virtual void sessionEnded(const std::string& ssid) = 0;
    // A session its own client ended (a log-out): its connections are detached without a word.
    virtual void sessionLoggedOut(const std::string& ssid) = 0;

    virtual core::Status injectFault(const LongConnectionFault& fault) = 0;
    virtual void clearFaults() = 0;
};

} // namespace standin

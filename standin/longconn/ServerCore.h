#pragma once

// The long-connection server's inside, shared by its core (LongConnectionServer.cpp) and
// the handlers of the message codes (one file each in this folder, listed in Handlers.cpp).

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "standin/FrameCodec.h"
#include "standin/FrameReader.h"
#include "standin/LongConnectionServer.h"
#include "standin/RateLimit.h"

#include <array>
#include <asio/ip/tcp.hpp>
#include <deque>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace standin::longconn {

// "err" values of the envelopes.
inline constexpr int kErrSuccess = -1;
inline constexpr int kErrPushed = 0; // what the client expects on pushes and signals
inline constexpr int kErrNoPermission = 1;
inline constexpr int kErrNoSuchUser = 2;
inline constexpr int kErrSession = 30;
inline constexpr int kErrBadPacket = 90;
inline constexpr int kErrServer = 99;

inline constexpr int kCodeChat = 200;
inline constexpr int kCodeUnread = 201;
inline constexpr int kCodeAcknowledge = 202;
inline constexpr int kCodeLoggedInElsewhere = 306;
inline constexpr int kCodeAuthenticate = 444;
inline constexpr int kCodeReconnect = 445;
inline constexpr int kCodeNotices = 604;
inline constexpr int kCodeCircleNews = 605;
inline constexpr int kCodeRecalls = 606;
inline constexpr int kCodeRearm = 990;

inline constexpr std::size_t kPageSize = 100;

foundation::Value envelope(int code, int err);
// A whole JSON number within the 64-bit range; texts, booleans, fractions and numbers out
// of range are refused.
std::optional<std::int64_t> wholeNumber(const foundation::Value& v);

struct Outbound {
    std::string bytes;
    core::TimePoint notBefore;
};

struct Connection {
    Connection(asio::ip::tcp::socket s, std::uint64_t id, std::size_t maxFrame, core::TimePoint openedAt)
        : socket(std::move(s)), id(id), reader(maxFrame), openedAt(openedAt), lastHeard(openedAt) {}
    asio::ip::tcp::socket socket;
    std::uint64_t id;
    FrameReader reader;
    std::deque<Outbound> queue;
    std::size_t queuedBytes = 0;
    std::size_t framesInFlight = 0; // at the queue's head, in the write under way
    bool writing = false;
    bool reading = false;
    bool closed = false;
    core::TimerHandle waitTimer;
    core::TimePoint openedAt;
    core::TimePoint lastHeard;
    // Set by a successful authentication, with the session's payload key.
    std::optional<std::int64_t> uid;
    std::string ssid;
    CipherKey key;
    std::int64_t sessionExpiresAt = 0; // as SessionRecord::expiresAt
    // A page of this destination type was cut to fit; the rest follows the acknowledgement
    // of that page (one that lists its last id: a repeated acknowledgement of earlier pages
    // would bring the same rest twice).
    std::array<std::optional<std::int64_t>, 2> moreAfterAck;
    std::array<std::int64_t, 2> cutPageLastId{};
    // Ids this connection's user has acknowledged on it (committed): each acknowledgement of a
    // pull repeats every id of the pull so far, and only the new ones need the store.
    std::unordered_set<std::int64_t> acknowledged;
};
using ConnectionPtr = std::shared_ptr<Connection>;

class ServerCore;

// One request on a connection, as a handler of its code sees it.
struct Exchange {
    ServerCore& server;
    const ConnectionPtr& conn;
    int code;
    const foundation::Value& env;
    // The session's user and payload key (handlers that need no session see nothing here).
    std::int64_t uid = 0;
    CipherKey key;

    // The password-keyed "data" of the request, opened.
    core::Result<foundation::Value> payload() const;
    // {"code", "err"} to the requester.
    void reply(int err) const;
    // {"code", "err": -1, "data": payload sealed with the requester's key}; 99 when it cannot be sealed.
    void replySealed(const foundation::Value& payload) const;
    // The same with the payload already sealed.
    void replyWithSealed(std::string sealed) const;
};

class ServerCore : public std::enable_shared_from_this<ServerCore> {
public:
    ServerCore(core::RunLoop& loop, std::shared_ptr<Directory> directory, LongConnectionOptions options);

    core::Status start();
    void stop();
    std::uint16_t port() const { return m_port; }

    // Runs fn on the loop's thread and gives its result; `fallback` when the loop does not
    // get to it in time.
    template <class R> R runOnLoop(std::function<R(ServerCore&)> fn, R fallback) {
        if (std::this_thread::get_id() == m_loopThread) return fn(*this);
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        m_loop.post(
            [self = shared_from_this(), fn = std::move(fn), promise] { promise->set_value(fn(*self)); });
        if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return fallback;
        return future.get();
    }

    // ---- For the handlers of the message codes.
    Directory& directory() { return *m_directory; }
    const LongConnectionOptions& options() const { return m_options; }
    core::RunLoop& loop() { return m_loop; }
    ConnectionPtr connectionOf(std::int64_t uid) const;
    // Makes conn the user's one connection, with the session's key.
    void bind(const ConnectionPtr& conn, const SessionRecord& session, const std::string& ssid);
    void unbind(Connection& conn);
    void send(const ConnectionPtr& conn, const foundation::Value& env);
    void sendFrame(const ConnectionPtr& conn, std::string frame, int code);
    // The answer frame, or an error when it cannot be made or is longer than the client reads.
    core::Result<std::string> encode(const foundation::Value& env) const;
    core::Result<std::string> pageFrame(const std::vector<ChatMessage>& items, std::size_t count,
                                        int destType, const CipherKey& key) const;
    // Whether a success answer of this code fits in a frame with `sealed` as its "data",
    // reckoned from lengths (each "/" of sealed is written "\/") instead of enciphering it.
    bool fitsAnswer(int code, std::string_view sealed) const;
    // Whether the message reaches any recipient in one frame: its page frame at the longest the
    // recipient's key can make it (each "/" of the enciphered data escaped as "\/").
    bool fitsEveryRecipient(const ChatMessage& message) const;
    // Who sends a chat message: a user's own sends are bounded a minute, the admin's are not.
    enum class ChatSender { User, Admin };
    // Stores a chat message of message.senderId (sender name and send time filled in) for
    // its recipients and hands it to those online. A resend of a message already stored (its
    // sender and hash, within a day) is that message: message takes its id and send time, and
    // nothing is stored or handed out again. Errors carry the 200 answer's code.
    core::Result<std::int64_t> postChat(ChatMessage& message, ChatSender from);
    // The oldest undelivered messages of that type, as many as fit in one frame.
    void sendPage(const ConnectionPtr& conn, std::int64_t uid, int destType, const CipherKey& key);

    // ---- For the admin interface.
    core::Status push(std::int64_t uid, int code, const foundation::Value& payload);
    core::Status sendSignal(std::int64_t uid, int code);
    core::Result<std::int64_t> sendChat(const ChatMessage& message);
    void sessionKeyChanged(const std::string& ssid);
    core::Status expireSession(const std::string& ssid);
    void sessionEnded(const std::string& ssid);
    void sessionLoggedOut(const std::string& ssid);
    std::vector<std::int64_t> onlineUsers() const;
    core::Status injectFault(const LongConnectionFault& fault);
    void clearFaults() { m_faults.clear(); }

private:
    struct Deferred {
        ConnectionPtr conn;
        std::string frame;
        int code;
    };

    void accept();
    void read(const ConnectionPtr& conn);
    void received(const ConnectionPtr& conn, std::string_view bytes);
    void close(const ConnectionPtr& conn);
    void sweep();
    void handleFrame(const ConnectionPtr& conn, std::string_view frame);
    // The length of a success answer's frame of this code (terminator excluded) whose "data"
    // is sealedBytes long with that many "/" in it.
    std::size_t answerBytes(int code, std::size_t sealedBytes, std::size_t slashes) const;
    // How many of the items one page holds, from the lengths of their JSON texts; it may say
    // one or two too many when the enciphered page holds more "/" than usual.
    std::size_t pageCapacity(const std::vector<ChatMessage>& items, int destType) const;
    // The user and key of the frame's session: the connection's own while it is bound to that
    // session and the session has not run out, else the directory's.
    std::optional<std::pair<std::int64_t, CipherKey>> frameSession(const Connection& conn,
                                                                   const foundation::Value& ssid);
    void queue(const ConnectionPtr& conn, std::string frame, int code);
    // Uses up one application of the first matching fault of that kind.
    std::optional<LongConnectionFault> takeFault(LongConnectionFault::Kind kind, int code,
                                                 std::optional<std::int64_t> uid);
    void pump(const ConnectionPtr& conn);
    void logRefusal(const std::string& what);
    // The connections authenticated with the session.
    std::vector<ConnectionPtr> connectionsOf(const std::string& ssid) const;
    // Tells the connection that its session has ended and detaches it.
    void endSessionOn(const ConnectionPtr& conn);

    core::RunLoop& m_loop;
    std::shared_ptr<Directory> m_directory;
    LongConnectionOptions m_options;
    FrameCodec m_codec;
    asio::ip::tcp::acceptor m_acceptor;
    std::uint16_t m_port = 0;
    std::thread::id m_loopThread;
    bool m_running = false;
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, ConnectionPtr> m_connections;
    std::map<std::int64_t, std::uint64_t> m_bound; // user id -> connection id
    std::vector<LongConnectionFault> m_faults;
    core::TimerHandle m_sweep;
    std::size_t m_queuedTotal = 0;
    std::size_t m_refusals = 0;
    // Every connection reads into this one buffer: all reads run on the loop's thread.
    // Large enough that a burst of frames is one read and so one commit.
    std::array<char, 64 * 1024> m_readBuffer{};
    // While a batch of frames runs, answers wait here for its commit.
    bool m_inBatch = false;
    std::vector<Deferred> m_deferred;
    // Each user's new chat messages of the last minute.
    RateLimit m_chatRate;
    // The keys of m_chatRate counted by messages of the batch under way: a batch that is not
    // committed kept none of them, so they are given back.
    std::vector<std::string> m_batchChatTakes;
    // The JSON length of a success answer of each code with an empty "data" (answerBytes), and
    // of a one-item page whose texts are empty and numbers 0 (fitsEveryRecipient): worked out
    // at their first use on the loop's thread, they never change.
    mutable std::map<int, std::size_t> m_bareAnswerBytes;
    mutable std::optional<std::size_t> m_barePageBytes;
};

} // namespace standin::longconn

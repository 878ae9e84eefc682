#include "standin/LongConnectionServer.h"

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "standin/FrameCodec.h"
#include "standin/FrameReader.h"

#include <algorithm>
#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <ctime>
#include <deque>
#include <future>
#include <map>
#include <thread>

namespace standin {

using foundation::Value;

namespace {

// "err" values of the envelopes.
constexpr int kErrSuccess = -1;
constexpr int kErrPushed = 0; // what the client expects on pushes and signals
constexpr int kErrNoPermission = 1;
constexpr int kErrNoSuchUser = 2;
constexpr int kErrSession = 30;
constexpr int kErrBadPacket = 90;
constexpr int kErrServer = 99;

constexpr int kCodeChat = 200;
constexpr int kCodeUnread = 201;
constexpr int kCodeAcknowledge = 202;
constexpr int kCodeLoggedInElsewhere = 306;
constexpr int kCodeAuthenticate = 444;
constexpr int kCodeReconnect = 445;
constexpr int kCodeNotices = 604;
constexpr int kCodeCircleNews = 605;
constexpr int kCodeRecalls = 606;
constexpr int kCodeRearm = 990;

constexpr std::size_t kPageSize = 100;
constexpr std::size_t kReadChunk = 16 * 1024;
// A peer that sends requests but does not read its answers is dropped at this backlog.
constexpr std::size_t kMaxQueuedBytes = 8 * 1024 * 1024;
constexpr auto kAdminWait = std::chrono::seconds(5);
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
// Not Base64, so no client can mistake it for an answer.
constexpr std::string_view kGarbledFrame{"#garbled#\0", 10};

std::string localTimeText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

Value envelope(int code, int err) {
    return Value::object({{"code", code}, {"err", err}});
}

// A whole JSON number; texts, booleans and fractions are refused.
std::optional<std::int64_t> wholeNumber(const Value& v) {
    if (v.isInteger()) return v.integerValue();
    if (v.isReal()) {
        const double d = v.doubleValue();
        if (d == static_cast<double>(static_cast<std::int64_t>(d))) return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// The chat request as the client sends it: "msgType" absent for text, every other member
// required with its JSON type.
std::optional<ChatMessage> readChatRequest(const Value& request) {
    const auto destId = wholeNumber(request["destId"]);
    const auto destType = wholeNumber(request["destType"]);
    const Value& msgTypeValue = request["msgType"];
    const auto msgType =
        msgTypeValue.isNothing() ? std::optional<std::int64_t>(0) : wholeNumber(msgTypeValue);
    const Value& content = request["content"];
    const Value& hash = request["hash"];
    if (!destId || !destType || !msgType || !content.isText() || !hash.isText()) return std::nullopt;
    if (*destType != kDestUser && *destType != kDestGroup) return std::nullopt;
    if (*msgType < 0 || *msgType > 2) return std::nullopt;
    ChatMessage message;
    message.destId = *destId;
    message.destType = static_cast<int>(*destType);
    message.msgType = static_cast<int>(*msgType);
    message.content = content.text();
    message.hash = hash.text();
    return message;
}

Value unreadItem(const ChatMessage& m) {
    return Value::object({{"msgId", m.id},
                          {"uid", m.senderId},
                          {"xm", m.senderName},
                          {"content", m.content},
                          {"msgType", m.msgType},
                          {"destId", m.destId},
                          {"sendTime", m.sendTime}});
}

} // namespace

class LongConnectionServerImpl : public std::enable_shared_from_this<LongConnectionServerImpl> {
  public:
    LongConnectionServerImpl(core::RunLoop& loop, std::shared_ptr<Directory> directory,
                             LongConnectionOptions options)
        : m_loop(loop), m_directory(std::move(directory)), m_options(std::move(options)),
          m_codec(m_options.passPhrase), m_acceptor(loop.io()) {
        if (!m_options.sendTimeText) m_options.sendTimeText = localTimeText;
    }

    core::Status start();
    void stop();
    std::uint16_t port() const { return m_port; }

    // Runs fn on the loop's thread and gives its result; `fallback` when the loop does not
    // get to it in time.
    template <class R> R runOnLoop(std::function<R(LongConnectionServerImpl&)> fn, R fallback) {
        if (std::this_thread::get_id() == m_loopThread) return fn(*this);
        auto promise = std::make_shared<std::promise<R>>();
        auto future = promise->get_future();
        m_loop.post(
            [self = shared_from_this(), fn = std::move(fn), promise] { promise->set_value(fn(*self)); });
        if (future.wait_for(kAdminWait) != std::future_status::ready) return fallback;
        return future.get();
    }

    core::Status push(std::int64_t uid, int code, const Value& payload);
    core::Status sendSignal(std::int64_t uid, int code);
    core::Status expireSession(const std::string& ssid);
    void sessionEnded(const std::string& ssid);
    std::vector<std::int64_t> onlineUsers() const;
    core::Status injectFault(const LongConnectionFault& fault);
    void clearFaults() { m_faults.clear(); }

  private:
    struct Outbound {
        std::string bytes;
        core::TimePoint notBefore;
    };
    struct Connection {
        explicit Connection(asio::ip::tcp::socket s, std::uint64_t id, std::size_t maxFrame)
            : socket(std::move(s)), id(id), reader(maxFrame) {}
        asio::ip::tcp::socket socket;
        std::uint64_t id;
        FrameReader reader;
        std::array<char, kReadChunk> readBuffer{};
        std::deque<Outbound> queue;
        std::size_t queuedBytes = 0;
        bool writing = false;
        bool closed = false;
        core::TimerHandle waitTimer;
        std::optional<std::int64_t> uid; // set by a successful authentication
        std::string ssid;
        // A page of this destination type was cut to fit; the rest follows the acknowledgement.
        std::array<std::optional<std::int64_t>, 2> moreAfterAck;
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    void accept();
    void read(const ConnectionPtr& conn);
    void close(const ConnectionPtr& conn);
    void unbind(Connection& conn);
    ConnectionPtr connectionOf(std::int64_t uid) const;

    void handleFrame(const ConnectionPtr& conn, std::string_view frame);
    void authenticate(const ConnectionPtr& conn, const Value& env);
    void chat(const ConnectionPtr& conn, std::int64_t uid, const Value& request);
    void unread(const ConnectionPtr& conn, std::int64_t uid, const Value& request);
    void acknowledge(const ConnectionPtr& conn, std::int64_t uid, const Value& request);
    void sendPage(const ConnectionPtr& conn, std::int64_t uid, int destType, const CipherKey& key);

    // The answer frame, or an error when it cannot be made or is longer than the client reads.
    core::Result<std::string> encode(const Value& env) const;
    core::Result<std::string> pageFrame(const std::vector<ChatMessage>& items, std::size_t count,
                                        int destType, const CipherKey& key) const;
    void send(const ConnectionPtr& conn, const Value& env);
    void sendFrame(const ConnectionPtr& conn, std::string frame, int code);
    // Uses up one application of the first matching fault of that kind.
    std::optional<LongConnectionFault> takeFault(LongConnectionFault::Kind kind, int code,
                                                 std::optional<std::int64_t> uid);
    void pump(const ConnectionPtr& conn);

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
};

// ---- Listening and connections

core::Status LongConnectionServerImpl::start() {
    m_loopThread = std::this_thread::get_id();
    core::Log::addSecret(m_options.passPhrase);
    std::error_code ec;
    const auto address = asio::ip::make_address(m_options.address, ec);
    if (ec) return core::makeError("long connection: bad address " + m_options.address);
    const asio::ip::tcp::endpoint endpoint(address, m_options.port);
    m_acceptor.open(endpoint.protocol(), ec);
    if (!ec) m_acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) m_acceptor.bind(endpoint, ec);
    if (!ec) m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        std::error_code ignored;
        m_acceptor.close(ignored);
        return core::makeError("long connection: cannot listen on " + m_options.address + ":" +
                               std::to_string(m_options.port) + ": " + ec.message());
    }
    m_port = m_acceptor.local_endpoint(ec).port();
    m_running = true;
    accept();
    return core::Status::success();
}

void LongConnectionServerImpl::stop() {
    if (!m_running) return;
    m_running = false;
    std::error_code ignored;
    m_acceptor.close(ignored);
    auto connections = m_connections;
    for (auto& [id, conn] : connections)
        close(conn);
    m_bound.clear();
}

void LongConnectionServerImpl::accept() {
    m_acceptor.async_accept([weak = weak_from_this()](std::error_code ec, asio::ip::tcp::socket socket) {
        auto self = weak.lock();
        if (!self || !self->m_running) return;
        if (ec) {
            // Out of descriptors and the like: try again a little later rather than spin.
            core::Log::line("standin long connection: accept failed: " + ec.message());
            self->m_loop.after(kAcceptRetry, [weak] {
                if (auto again = weak.lock(); again && again->m_running) again->accept();
            });
            return;
        }
        auto conn =
            std::make_shared<Connection>(std::move(socket), self->m_nextId++, self->m_options.maxFrameBytes);
        self->m_connections.emplace(conn->id, conn);
        core::Log::line("standin long connection: connection " + std::to_string(conn->id) + " opened");
        self->read(conn);
        self->accept();
    });
}

void LongConnectionServerImpl::read(const ConnectionPtr& conn) {
    conn->socket.async_read_some(asio::buffer(conn->readBuffer),
                                 [weak = weak_from_this(), conn](std::error_code ec, std::size_t n) {
                                     auto self = weak.lock();
                                     if (!self || conn->closed) return;
                                     if (ec) {
                                         self->close(conn);
                                         return;
                                     }
                                     for (auto& event : conn->reader.feed({conn->readBuffer.data(), n})) {
                                         if (conn->closed) return;
                                         switch (event.kind) {
                                         case FrameReader::Event::Kind::Heartbeat:
                                             break;
                                         case FrameReader::Event::Kind::Oversized:
                                             core::Log::line("standin long connection: oversized frame");
                                             self->send(conn, Value::object({{"err", kErrBadPacket}}));
                                             break;
                                         case FrameReader::Event::Kind::Frame:
                                             self->handleFrame(conn, event.bytes);
                                             break;
                                         }
                                     }
                                     if (!conn->closed) self->read(conn);
                                 });
}

void LongConnectionServerImpl::close(const ConnectionPtr& conn) {
    if (conn->closed) return;
    conn->closed = true;
    conn->waitTimer.cancel();
    std::error_code ignored;
    conn->socket.close(ignored);
    unbind(*conn);
    m_connections.erase(conn->id);
    core::Log::line("standin long connection: connection " + std::to_string(conn->id) + " closed");
}

void LongConnectionServerImpl::unbind(Connection& conn) {
    if (!conn.uid) return;
    auto it = m_bound.find(*conn.uid);
    if (it != m_bound.end() && it->second == conn.id) m_bound.erase(it);
    conn.uid.reset();
    conn.ssid.clear();
}

LongConnectionServerImpl::ConnectionPtr LongConnectionServerImpl::connectionOf(std::int64_t uid) const {
    auto bound = m_bound.find(uid);
    if (bound == m_bound.end()) return nullptr;
    auto conn = m_connections.find(bound->second);
    return conn == m_connections.end() ? nullptr : conn->second;
}

// ---- Requests

void LongConnectionServerImpl::handleFrame(const ConnectionPtr& conn, std::string_view frame) {
    auto env = m_codec.decodeRequest(frame);
    if (!env) {
        core::Log::line("standin long connection: undecodable frame: " + env.error().message);
        send(conn, Value::object({{"err", kErrBadPacket}}));
        return;
    }
    const int code = (*env)["code"].intValue();
    const Value& ssid = (*env)["ssid"];
    const auto uid = ssid.isText() ? m_directory->userForSession(ssid.text()) : std::nullopt;
    if (auto forced = takeFault(LongConnectionFault::Kind::Error, code, uid ? uid : conn->uid)) {
        send(conn, envelope(code, forced->err));
        return;
    }
    if (code == kCodeAuthenticate) {
        authenticate(conn, *env);
        return;
    }
    if (code != kCodeChat && code != kCodeUnread && code != kCodeAcknowledge) {
        core::Log::line("standin long connection: unknown code " + std::to_string(code));
        send(conn, envelope(code, kErrBadPacket));
        return;
    }
    if (!uid) {
        send(conn, envelope(code, kErrSession));
        return;
    }
    const Value& request = *env;
    if (code == kCodeChat)
        chat(conn, *uid, request);
    else if (code == kCodeUnread)
        unread(conn, *uid, request);
    else
        acknowledge(conn, *uid, request);
}

void LongConnectionServerImpl::authenticate(const ConnectionPtr& conn, const Value& env) {
    const Value& ssid = env["ssid"];
    const auto uid = ssid.isText() ? m_directory->userForSession(ssid.text()) : std::nullopt;
    if (!uid) {
        send(conn, envelope(kCodeAuthenticate, kErrSession));
        return;
    }
    if (auto previous = connectionOf(*uid); previous && previous != conn) {
        send(previous, envelope(kCodeLoggedInElsewhere, kErrPushed));
        unbind(*previous);
    }
    unbind(*conn);
    conn->uid = *uid;
    conn->ssid = ssid.text();
    m_bound[*uid] = conn->id;
    core::Log::line("standin long connection: connection " + std::to_string(conn->id) + " is user " +
                    std::to_string(*uid));
    send(conn, envelope(kCodeAuthenticate, kErrSuccess));
}

void LongConnectionServerImpl::chat(const ConnectionPtr& conn, std::int64_t uid, const Value& env) {
    const auto sender = m_directory->user(uid);
    if (!sender) {
        send(conn, envelope(kCodeChat, kErrServer));
        return;
    }
    const CipherKey key = CipherKey::forPasswordMd5(sender->passwordMd5);
    auto request = FrameCodec::openPayload(env["data"], key);
    auto message = request ? readChatRequest(*request) : std::nullopt;
    if (!message) {
        send(conn, envelope(kCodeChat, kErrBadPacket));
        return;
    }
    message->senderId = uid;
    message->senderName = sender->fullName;
    message->sendTime = m_options.sendTimeText();

    std::vector<std::int64_t> recipients;
    if (message->destType == kDestUser) {
        if (!m_directory->user(message->destId)) {
            send(conn, envelope(kCodeChat, kErrNoSuchUser));
            return;
        }
        recipients.push_back(message->destId);
    } else {
        auto members = m_directory->groupMembers(message->destId);
        if (!members) {
            send(conn, envelope(kCodeChat, kErrNoSuchUser));
            return;
        }
        if (std::find(members->begin(), members->end(), uid) == members->end()) {
            send(conn, envelope(kCodeChat, kErrNoPermission));
            return;
        }
        for (auto member : *members)
            if (member != uid) recipients.push_back(member);
    }

    // A message that could never reach its recipients in one frame is refused now rather
    // than stuck at the head of their queues.
    if (!pageFrame({*message}, 1, message->destType, key)) {
        send(conn, envelope(kCodeChat, kErrBadPacket));
        return;
    }
    auto id = m_directory->storeMessage(*message, recipients);
    if (!id) {
        core::Log::line("standin long connection: storing a message failed: " + id.error().message);
        send(conn, envelope(kCodeChat, kErrServer));
        return;
    }
    message->id = *id;

    Value answer = envelope(kCodeChat, kErrSuccess);
    auto sealed = FrameCodec::sealPayload(
        Value::object({{"hash", message->hash}, {"msgId", message->id}, {"sendTime", message->sendTime}}),
        key);
    if (!sealed) {
        send(conn, envelope(kCodeChat, kErrServer));
        return;
    }
    answer.set("data", *sealed);
    send(conn, answer);

    for (auto recipient : recipients) {
        auto target = connectionOf(recipient);
        if (!target) continue;
        const auto user = m_directory->user(recipient);
        if (!user) continue;
        if (auto frame =
                pageFrame({*message}, 1, message->destType, CipherKey::forPasswordMd5(user->passwordMd5)))
            sendFrame(target, std::move(*frame), kCodeUnread);
    }
}

void LongConnectionServerImpl::unread(const ConnectionPtr& conn, std::int64_t uid, const Value& env) {
    const auto user = m_directory->user(uid);
    if (!user) {
        send(conn, envelope(kCodeUnread, kErrServer));
        return;
    }
    const CipherKey key = CipherKey::forPasswordMd5(user->passwordMd5);
    auto request = FrameCodec::openPayload(env["data"], key);
    const auto destType = request ? wholeNumber((*request)["destType"]) : std::nullopt;
    // The cursor ("msgId") is not used: the store knows what each user has not yet
    // acknowledged, and a cursor carried over from the other destination type would skip
    // older messages of this one.
    if (!destType || (*destType != kDestUser && *destType != kDestGroup)) {
        send(conn, envelope(kCodeUnread, kErrBadPacket));
        return;
    }
    sendPage(conn, uid, static_cast<int>(*destType), key);
}

void LongConnectionServerImpl::acknowledge(const ConnectionPtr& conn, std::int64_t uid, const Value& env) {
    const auto user = m_directory->user(uid);
    if (!user) {
        send(conn, envelope(kCodeAcknowledge, kErrServer));
        return;
    }
    const CipherKey key = CipherKey::forPasswordMd5(user->passwordMd5);
    auto request = FrameCodec::openPayload(env["data"], key);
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
        send(conn, envelope(kCodeAcknowledge, kErrBadPacket));
        return;
    }
    m_directory->markDelivered(uid, ids);
    Value answer = envelope(kCodeAcknowledge, kErrSuccess);
    auto sealed = FrameCodec::sealPayload(Value::object({{"list", list}, {"destType", *destType}}), key);
    if (!sealed) {
        send(conn, envelope(kCodeAcknowledge, kErrServer));
        return;
    }
    answer.set("data", *sealed);
    send(conn, answer);

    // The client asks for another page only after a full one; what a cut page left behind
    // follows here, unasked.
    for (int type : {kDestUser, kDestGroup}) {
        auto& more = conn->moreAfterAck[static_cast<std::size_t>(type)];
        if (more && *more == uid) {
            more.reset();
            sendPage(conn, uid, type, key);
        }
    }
}

void LongConnectionServerImpl::sendPage(const ConnectionPtr& conn, std::int64_t uid, int destType,
                                        const CipherKey& key) {
    const auto items = m_directory->undeliveredMessages(uid, destType, kPageSize);
    std::size_t count = items.size();
    for (;;) {
        auto frame = pageFrame(items, count, destType, key);
        if (frame) {
            auto& more = conn->moreAfterAck[static_cast<std::size_t>(destType)];
            if (count < items.size())
                more = uid;
            else
                more.reset();
            sendFrame(conn, std::move(*frame), kCodeUnread);
            return;
        }
        if (count <= 1) {
            core::Log::line("standin long connection: an unread message does not fit in a frame");
            send(conn, envelope(kCodeUnread, kErrServer));
            return;
        }
        count -= std::max<std::size_t>(1, count / 8);
    }
}

// ---- Sending

core::Result<std::string> LongConnectionServerImpl::encode(const Value& env) const {
    auto frame = m_codec.encodeAnswer(env);
    if (!frame) return frame.error();
    if (frame->size() - 1 > m_options.maxAnswerBytes) return core::makeError("answer longer than a frame");
    return frame;
}

core::Result<std::string> LongConnectionServerImpl::pageFrame(const std::vector<ChatMessage>& items,
                                                              std::size_t count, int destType,
                                                              const CipherKey& key) const {
    Value list = Value::array({});
    for (std::size_t i = 0; i < count && i < items.size(); ++i)
        list.append(unreadItem(items[i]));
    auto sealed =
        FrameCodec::sealPayload(Value::object({{"list", std::move(list)}, {"destType", destType}}), key);
    if (!sealed) return sealed.error();
    Value env = envelope(kCodeUnread, kErrSuccess);
    env.set("data", std::move(*sealed));
    return encode(env);
}

void LongConnectionServerImpl::send(const ConnectionPtr& conn, const Value& env) {
    auto frame = encode(env);
    if (!frame) {
        core::Log::line("standin long connection: answer not sent: " + frame.error().message);
        return;
    }
    sendFrame(conn, std::move(*frame), env["code"].intValue());
}

void LongConnectionServerImpl::sendFrame(const ConnectionPtr& conn, std::string frame, int code) {
    if (conn->closed) return;
    if (takeFault(LongConnectionFault::Kind::Garble, code, conn->uid)) frame.assign(kGarbledFrame);
    core::TimePoint when = m_loop.now();
    if (auto delay = takeFault(LongConnectionFault::Kind::Delay, code, conn->uid)) when += delay->delay;
    conn->queuedBytes += frame.size();
    if (conn->queuedBytes > kMaxQueuedBytes) {
        core::Log::line("standin long connection: connection " + std::to_string(conn->id) +
                        " does not read its answers; closing it");
        close(conn);
        return;
    }
    conn->queue.push_back({std::move(frame), when});
    pump(conn);
}

void LongConnectionServerImpl::pump(const ConnectionPtr& conn) {
    if (conn->closed || conn->writing || conn->queue.empty()) return;
    const Outbound& head = conn->queue.front();
    const core::TimePoint now = m_loop.now();
    if (head.notBefore > now) {
        if (!conn->waitTimer.active()) {
            conn->waitTimer = m_loop.after(head.notBefore - now, [weak = weak_from_this(), conn] {
                if (auto self = weak.lock()) self->pump(conn);
            });
        }
        return;
    }
    conn->writing = true;
    asio::async_write(conn->socket, asio::buffer(head.bytes),
                      [weak = weak_from_this(), conn](std::error_code ec, std::size_t) {
                          conn->writing = false;
                          if (!conn->queue.empty()) {
                              conn->queuedBytes -= conn->queue.front().bytes.size();
                              conn->queue.pop_front();
                          }
                          auto self = weak.lock();
                          if (!self || conn->closed) return;
                          if (ec) {
                              self->close(conn);
                              return;
                          }
                          self->pump(conn);
                      });
}

// ---- Admin

core::Status LongConnectionServerImpl::push(std::int64_t uid, int code, const Value& payload) {
    if (code != kCodeNotices && code != kCodeCircleNews && code != kCodeRecalls)
        return core::makeError("not a push code: " + std::to_string(code));
    const auto user = m_directory->user(uid);
    if (!user) return core::makeError("no user " + std::to_string(uid));
    auto conn = connectionOf(uid);
    if (!conn) return core::makeError("user " + std::to_string(uid) + " is not online");
    auto sealed = FrameCodec::sealPayload(payload, CipherKey::forPasswordMd5(user->passwordMd5));
    if (!sealed) return sealed.error();
    Value env = envelope(code, kErrPushed);
    env.set("data", std::move(*sealed));
    auto frame = encode(env);
    if (!frame) return frame.error();
    sendFrame(conn, std::move(*frame), code);
    return core::Status::success();
}

core::Status LongConnectionServerImpl::sendSignal(std::int64_t uid, int code) {
    if (code != kCodeLoggedInElsewhere && code != kCodeReconnect && code != kCodeRearm)
        return core::makeError("not a signal code: " + std::to_string(code));
    auto conn = connectionOf(uid);
    if (!conn) return core::makeError("user " + std::to_string(uid) + " is not online");
    send(conn, envelope(code, kErrPushed));
    return core::Status::success();
}

core::Status LongConnectionServerImpl::expireSession(const std::string& ssid) {
    const bool known = m_directory->expireSession(ssid);
    sessionEnded(ssid);
    return known ? core::Status::success() : core::Status(core::makeError("no such session"));
}

void LongConnectionServerImpl::sessionEnded(const std::string& ssid) {
    for (auto& [id, conn] : m_connections)
        if (conn->uid && conn->ssid == ssid) unbind(*conn);
}

core::Status LongConnectionServerImpl::injectFault(const LongConnectionFault& fault) {
    if (fault.count < 1) return core::makeError("a fault needs a count of at least 1");
    if (fault.kind == LongConnectionFault::Kind::Delay && fault.delay <= core::Duration::zero())
        return core::makeError("a delay must be positive");
    m_faults.push_back(fault);
    return core::Status::success();
}

std::optional<LongConnectionFault> LongConnectionServerImpl::takeFault(LongConnectionFault::Kind kind,
                                                                       int code,
                                                                       std::optional<std::int64_t> uid) {
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (it->kind != kind || (it->code != 0 && it->code != code) || (it->uid != 0 && it->uid != uid))
            continue;
        LongConnectionFault taken = *it;
        if (--it->count == 0) m_faults.erase(it);
        return taken;
    }
    return std::nullopt;
}

std::vector<std::int64_t> LongConnectionServerImpl::onlineUsers() const {
    std::vector<std::int64_t> users;
    for (const auto& [uid, id] : m_bound)
        users.push_back(uid);
    return users;
}

// ---- The public face

LongConnectionServer::LongConnectionServer(core::RunLoop& loop, std::shared_ptr<Directory> directory,
                                           LongConnectionOptions options)
    : m_impl(std::make_shared<LongConnectionServerImpl>(loop, std::move(directory), std::move(options))) {}

LongConnectionServer::~LongConnectionServer() {
    m_impl->stop();
}

core::Status LongConnectionServer::start() {
    return m_impl->start();
}
void LongConnectionServer::stop() {
    m_impl->stop();
}
std::uint16_t LongConnectionServer::port() const {
    return m_impl->port();
}

namespace {
const core::Status kNoAnswer = core::makeError("the long-connection server did not answer");
}

core::Status LongConnectionServer::push(std::int64_t uid, int code, const Value& payload) {
    return m_impl->runOnLoop<core::Status>(
        [uid, code, payload](LongConnectionServerImpl& impl) { return impl.push(uid, code, payload); },
        kNoAnswer);
}

core::Status LongConnectionServer::sendSignal(std::int64_t uid, int code) {
    return m_impl->runOnLoop<core::Status>(
        [uid, code](LongConnectionServerImpl& impl) { return impl.sendSignal(uid, code); }, kNoAnswer);
}

core::Status LongConnectionServer::expireSession(const std::string& ssid) {
    return m_impl->runOnLoop<core::Status>(
        [ssid](LongConnectionServerImpl& impl) { return impl.expireSession(ssid); }, kNoAnswer);
}

std::vector<std::int64_t> LongConnectionServer::onlineUsers() {
    return m_impl->runOnLoop<std::vector<std::int64_t>>(
        [](LongConnectionServerImpl& impl) { return impl.onlineUsers(); }, {});
}

void LongConnectionServer::sessionEnded(const std::string& ssid) {
    (void)m_impl->runOnLoop<bool>(
        [ssid](LongConnectionServerImpl& impl) {
            impl.sessionEnded(ssid);
            return true;
        },
        false);
}

core::Status LongConnectionServer::injectFault(const LongConnectionFault& fault) {
    return m_impl->runOnLoop<core::Status>(
        [fault](LongConnectionServerImpl& impl) { return impl.injectFault(fault); }, kNoAnswer);
}

void LongConnectionServer::clearFaults() {
    (void)m_impl->runOnLoop<bool>(
        [](LongConnectionServerImpl& impl) {
            impl.clearFaults();
            return true;
        },
        false);
}

} // namespace standin

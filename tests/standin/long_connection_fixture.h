/*
 * MemoryDirectory stands in for the server's store with three seeded users, four sessions and two
 * groups. LongConnectionTest connects it to a LongConnectionServer on the fixture's run loop.
 * Client connects over loopback and queues a read at once, splits incoming bytes at each 0x00 into
 * frames, deciphers them with kPassPhrase and keeps them as JSON; next() pumps the loop until one
 * is queued. A request is sealed twice: the whole frame with the pass phrase, and its "data" with
 * a key from the user's password that must equal the directory's payloadKeys entry. SetUp starts
 * the server, and a test can restart it with other options through startServer.
 */
#pragma once

// Shared pieces of the long-connection tests: a directory kept in memory and a small client
// that speaks the wire format with the platform's crypto alone (not the server's codec), so
// that a fault in the server's codec cannot hide behind the same fault in the test.

#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "standin/Directory.h"
#include "standin/LongConnectionServer.h"
#include "tests/support/io_wait.h"

#include <algorithm>
#include <asio/connect.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>

namespace lc_test {

using foundation::Value;

inline const std::string kPassPhrase = "Qx7#mP2!vL9@wR4$tY6%uI8^oA1&sD3*fG5(hJ0)kZ2_xC4+bN6-";

// id keys users, payloadKeys and groups in MemoryDirectory; ssid is the session a client
// authenticates with; password only feeds the payload key.
struct TestUser {
    std::int64_t id;
    std::string name;
    std::string password;
    std::string ssid;
};

inline const TestUser kAnn{1, "Ann Teacher", "ann-pass", "ssid-ann"};
inline const TestUser kBob{2, "Bob Parent", "bob-pass", "ssid-bob"};
inline const TestUser kCid{3, "Cid Student", "cid-pass", "ssid-cid"};
inline constexpr std::int64_t kClassGroup = 10;   // Ann, Bob, Cid
inline constexpr std::int64_t kParentsGroup = 11; // Bob, Cid

class MemoryDirectory : public standin::Directory {
public:
    MemoryDirectory() {
        for (const auto& u : {kAnn, kBob, kCid}) {
            users[u.id] = {u.id, u.name};
            sessions[u.ssid] = u.id;
            // Stored as the finished key text whose halves are the AES key and vector, the same
            // value seal derives from passwordSecret(u), so payloads the test seals open with this
            // key.
            payloadKeys[u.id] = crypto::md5Hex(crypto::md5Hex(u.password));
        }
        // A second session for Ann, so two connections can belong to one user.
        sessions["ssid-ann-second"] = kAnn.id;
        groups[kClassGroup] = {kAnn.id, kBob.id, kCid.id};
        groups[kParentsGroup] = {kBob.id, kCid.id};
    }

    std::optional<standin::SessionRecord> session(const std::string& ssid) override {
        auto it = sessions.find(ssid);
        if (it == sessions.end()) return std::nullopt;
        // at() needs the session's user to have a payload key, so any session a test adds must
        // point at a seeded user.
        return standin::SessionRecord{it->second, payloadKeys.at(it->second)};
    }
    std::optional<standin::UserRecord> user(std::int64_t uid) override {
        auto it = users.find(uid);
        if (it == users.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::vector<std::int64_t>> groupMembers(std::int64_t groupId) override {
        auto it = groups.find(groupId);
        if (it == groups.end()) return std::nullopt;
        return it->second;
    }
    // Ids count up from nextId (the first is 1001) and are queued once per recipient; a recipient
    // listed twice is queued once because undelivered holds sets.
    core::Result<std::int64_t> storeMessage(const standin::ChatMessage& message,
                                            const std::vector<std::int64_t>& recipients) override {
        standin::ChatMessage stored = message;
        stored.id = nextId++;
        messages[stored.id] = stored;
        for (auto r : recipients)
            undelivered[r].insert(stored.id);
        return stored.id;
    }
    // Scans in id order, so among several matches the one with the lowest id is returned.
    std::optional<standin::ChatMessage> recentMessage(std::int64_t sender, const std::string& hash) override {
        for (const auto& [id, m] : messages)
            if (m.senderId == sender && m.hash == hash) return m;
        return std::nullopt;
    }
    // Succeeds whether or not the id was queued.
    core::Status dropUndeliverable(std::int64_t recipient, std::int64_t id) override {
        undelivered[recipient].erase(id);
        return {};
    }
    // Walks the recipient's queue in id order, skips other destTypes and stops once limit matches
    // are collected, so a limit of 0 gives an empty page. senderName comes from users, so seeded
    // messages need a seeded sender.
    core::Result<std::vector<standin::ChatMessage>> undeliveredMessages(std::int64_t recipient, int destType,
                                                                        std::size_t limit) override {
        if (failReads) return core::makeError("the test failed this read");
        std::vector<standin::ChatMessage> out;
        for (auto id : undelivered[recipient]) {
            const auto& m = messages.at(id);
            if (m.destType != destType) continue;
            if (out.size() == limit) break;
            auto copy = m;
            copy.senderName = users.at(m.senderId).fullName;
            out.push_back(copy);
        }
        return out;
    }
    // Counts only ids that were still queued: a repeated or unknown acknowledgement adds 0.
    core::Result<std::size_t> markDelivered(std::int64_t recipient,
                                            const std::vector<std::int64_t>& ids) override {
        if (failReads) return core::makeError("the test failed this write");
        std::size_t changed = 0;
        for (auto id : ids)
            changed += undelivered[recipient].erase(id);
        return changed;
    }
    bool expireSession(const std::string& ssid) override { return sessions.erase(ssid) > 0; }
    // Every batch is recorded: whether an answer had left before it ended, and what it gave.
    core::Status batch(const std::function<core::Status()>& fn) override {
        // aroundBatch sees true before fn runs and false after the commit outcome is settled.
        // failNextCommit turns only a successful fn into an error and clears itself then, so it
        // fails one batch; the writes fn made stay in the maps.
        if (aroundBatch) aroundBatch(true);
        core::Status result = fn();
        if (result && failNextCommit) {
            failNextCommit = false;
            result = core::makeError("the test failed this commit");
        }
        if (aroundBatch) aroundBatch(false);
        return result;
    }

    // Stores a message without going through the wire (for long queues).
    std::int64_t seed(std::int64_t from, std::int64_t to, std::string content) {
        // Goes through storeMessage, so it takes the next id and is queued for `to` alone; the
        // hash is md5Hex of the content, as recentMessage compares it.
        standin::ChatMessage m;
        m.senderId = from;
        m.destId = to;
        m.content = std::move(content);
        m.hash = crypto::md5Hex(m.content);
        m.sendTime = "2024-05-06 07:08:09";
        return storeMessage(m, {to}).value();
    }

    std::map<std::int64_t, standin::UserRecord> users;
    std::map<std::int64_t, std::string> payloadKeys;
    bool failNextCommit = false;
    bool failReads = false; // unread pages and acknowledgements fail as a broken store would
    // Called as a batch begins (true) and just before it commits (false).
    std::function<void(bool)> aroundBatch;
    // ssid to uid; after expireSession removes an entry, session() no longer finds it.
    std::map<std::string, std::int64_t> sessions;
    std::map<std::int64_t, std::vector<std::int64_t>> groups;
    std::map<std::int64_t, standin::ChatMessage> messages;
    // Recipient to ids not yet acknowledged; ordered sets give pages in id order.
    std::map<std::int64_t, std::set<std::int64_t>> undelivered;
    std::int64_t nextId = 1001;
};

// The cipher as the client does it: key and vector are the two halves of md5Hex(secret).
inline std::string seal(const std::string& text, const std::string& secret) {
    const std::string k = crypto::md5Hex(secret);
    auto out =
        crypto::AES128CBCOperation(crypto::Operation::Encrypt, foundation::Data(text.begin(), text.end()),
                                   k.substr(0, 16), k.substr(16));
    return foundation::base64::encode(out.value());
}

// The inverse of seal; nothing when the text is not Base64 or does not decipher with that secret.
inline std::optional<std::string> open(const std::string& base64, const std::string& secret) {
    const std::string k = crypto::md5Hex(secret);
    auto bytes = foundation::base64::decode(base64);
    if (!bytes) return std::nullopt;
    auto out = crypto::AES128CBCOperation(crypto::Operation::Decrypt, *bytes, k.substr(0, 16), k.substr(16));
    if (!out) return std::nullopt;
    return std::string(out->begin(), out->end());
}

inline std::string pretty(const Value& v) {
    // The pretty style matters: Client::frame looks for the exact text "code" : 444 in this output
    // to choose its marker.
    return foundation::json::write(v, foundation::json::Style::Pretty).value();
}

// The password key's secret: the client hashes the password twice, so the key comes from
// md5Hex(md5Hex(password)) = md5Hex(secret) with secret = md5Hex(password).
inline std::string passwordSecret(const TestUser& u) {
    return crypto::md5Hex(u.password);
}

// Enciphered "data" of chat requests.
inline std::string sealPayload(const Value& payload, const TestUser& u) {
    return seal(pretty(payload), passwordSecret(u));
}

inline Value openPayload(const Value& data, const TestUser& u) {
    // Gives an empty Value when data does not open with the user's secret or is not JSON.
    auto text = open(data.text(), passwordSecret(u));
    if (!text) return {};
    auto parsed = foundation::json::parse(*text);
    return parsed ? parsed.value() : Value();
}

// One client connection on the test's run loop.
class Client {
public:
    Client(core::RunLoop& loop, std::uint16_t port) : m_loop(loop), m_socket(loop.io()) {
        // connect blocks until the server accepts; read() only queues a handler, which runs when
        // the test pumps the loop.
        m_socket.connect({asio::ip::make_address("127.0.0.1"), port});
        read();
    }
    ~Client() {
        std::error_code ignored;
        // Closing cancels the pending read; its handler then returns on operation_aborted without
        // setting m_closed.
        m_socket.close(ignored);
    }

    // Frame as the client writes it: marker, Base64 of the enciphered pretty JSON, 0x00.
    static std::string frame(const Value& env) {
        const std::string text = pretty(env);
        // The marker comes from a search of the pretty text, not from env["code"]: an
        // authentication envelope gives 0xFF, every other envelope 0xF0.
        const char marker = text.find("\"code\" : 444") != std::string::npos ? '\xFF' : '\xF0';
        return marker + seal(text, kPassPhrase) + '\0';
    }

    // Blocks until every byte is written, without pumping the loop.
    void sendRaw(const std::string& bytes) { asio::write(m_socket, asio::buffer(bytes)); }
    void send(const Value& env) { sendRaw(frame(env)); }

    static Value authentication(const std::string& ssid) {
        // Unlike request, the authentication data is plain JSON, not sealed with a password key.
        return Value::object(
            {{"code", 444},
             {"ssid", ssid},
             {"data", Value::object({{"system", Value::object({{"type", "iphone"}, {"version", 3}})}})}});
    }
    static Value request(int code, const TestUser& u, const Value& payload) {
        return Value::object({{"ssid", u.ssid}, {"data", sealPayload(payload, u)}, {"code", code}});
    }

    // The next answer, waiting for it; nothing when none came in time. Undecodable frames
    // come as the text "undecodable".
    Value next() {
        // Pumps the loop, running both server and read handlers, until an unseen answer is queued
        // or kIoWait passes; answers are kept, and only m_taken moves on.
        m_loop.runUntil([this] { return m_taken < m_answers.size(); }, test_support::kIoWait);
        if (m_taken >= m_answers.size()) return {};
        return m_answers[m_taken++];
    }
    // Does not pump the loop: it counts only answers already read.
    bool hasPending() const { return m_taken < m_answers.size(); }
    int nativeHandle() { return m_socket.native_handle(); }
    bool closed() const { return m_closed; }
    // One entry per frame, the Base64 length before its 0x00, undecodable frames included.
    const std::vector<std::size_t>& frameSizes() const { return m_sizes; }

    // Authenticates and expects success.
    void logIn(const std::string& ssid) {
        send(authentication(ssid));
        const Value answer = next();
        // A failed ASSERT here returns only from logIn; the caller goes on with its test.
        ASSERT_EQ(answer["code"].intValue(), 444);
        ASSERT_EQ(answer["err"].intValue(), -1);
    }

private:
    void read() {
        m_socket.async_read_some(asio::buffer(m_chunk), [this](std::error_code ec, std::size_t n) {
            if (ec == asio::error::operation_aborted) return; // closed by the destructor
            if (ec) {
                m_closed = true;
                return;
            }
            // A frame may span reads, or several may arrive in one: m_buffer carries the
            // unfinished frame across calls, and each 0x00 closes one.
            for (std::size_t i = 0; i < n; ++i) {
                if (m_chunk[i] != '\0') {
                    m_buffer.push_back(m_chunk[i]);
                    continue;
                }
                m_sizes.push_back(m_buffer.size());
                auto text = open(m_buffer, kPassPhrase);
                auto parsed =
                    text ? foundation::json::parse(*text) : core::Result<Value>(core::makeError("x"));
                m_answers.push_back(parsed ? parsed.value() : Value("undecodable"));
                m_buffer.clear();
            }
            // Re-armed after each chunk, so reading goes on until an error or close.
            read();
        });
    }

    core::RunLoop& m_loop;
    asio::ip::tcp::socket m_socket;
    std::array<char, 4096> m_chunk{};
    std::string m_buffer;
    std::vector<Value> m_answers;
    std::vector<std::size_t> m_sizes;
    std::size_t m_taken = 0;
    bool m_closed = false;
};

class LongConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { startServer({}); }

    void startServer(standin::LongConnectionOptions options) {
        // Destroys any running server first, so the old one's port and handlers are gone before
        // the new one starts. Port 0 lets a free port be chosen, read back through port(); pass
        // phrase and send time are always overridden.
        server.reset();
        options.port = 0;
        options.passPhrase = kPassPhrase;
        options.sendTimeText = [] { return std::string("2024-05-06 07:08:09"); };
        server = std::make_unique<standin::LongConnectionServer>(loop, directory, options);
        // A failure returns from startServer only, leaving server set but not started.
        ASSERT_TRUE(server->start());
    }

    // Uses the port of the server running now, so it must follow startServer.
    std::unique_ptr<Client> connect() { return std::make_unique<Client>(loop, server->port()); }
    std::unique_ptr<Client> logIn(const TestUser& u) {
        auto c = connect();
        c->logIn(u.ssid);
        return c;
    }

    static Value chat(std::int64_t destId, int destType, const std::string& content,
                      const std::string& hash) {
        return Value::object(
            {{"destId", destId}, {"destType", destType}, {"content", content}, {"hash", hash}});
    }

    // Members are destroyed in reverse order: server first, then directory, then the loop whose io
    // context the sockets use.
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    std::shared_ptr<MemoryDirectory> directory = std::make_shared<MemoryDirectory>();
    std::unique_ptr<standin::LongConnectionServer> server;
};

} // namespace lc_test

#pragma once

#include "platform/core/Clock.h"
#include "standin/Directory.h"
#include "standin/LimitClock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace core {
class RunLoop;
}

namespace standin {

struct LongConnectionOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 8007; // 0 takes a free port; port() tells which
    std::string passPhrase;    // the socket pass phrase shared with the client
    // Longest inbound frame (bytes before its 0x00) before and after the authentication.
    // Longer ones are answered with "err" 90 and skipped up to their end. An authenticated
    // client's acknowledgement (202) lists every id of its pull so far, which for a long
    // backlog is far more than the frames it reads.
    std::size_t maxFrameBytes = 40960;
    std::size_t maxAuthenticatedFrameBytes = 8 * 1024 * 1024;
    // Longest answer the client can take in; unread pages are cut to fit.
    std::size_t maxAnswerBytes = 40960;
    // A connection must authenticate (444) within this time.
    core::Duration authenticationDeadline = core::seconds(10);
    // The client sends a heartbeat every period; three missed in a row drop the connection.
    core::Duration heartbeatPeriod = core::seconds(10);
    // Connections open at once; more are refused (and the refusal logged).
    std::size_t maxConnections = 4096;
    // Answers waiting to be written: a connection past its share is dropped, and so is one
    // that would take the whole server past its total.
    std::size_t maxQueuedBytesPerConnection = 1024 * 1024;
    std::size_t maxQueuedBytesTotal = 64 * 1024 * 1024;
    // A connection with more than this waiting is not read until its peer catches up.
    std::size_t readPauseBytes = 128 * 1024;
    // The send time written on new messages; local time "yyyy-MM-dd HH:mm:ss" when empty.
    std::function<std::string()> sendTimeText;
    // New chat messages one user may send a minute (a resend of a stored one is none): far
    // above a lively chat, far below what fills every recipient's queue and the disk.
    std::size_t chatMessagesPerMinute = 120;
    // Longest "hash" of a user's chat message, in bytes (the client sends 32 hex digits);
    // longer ones are refused ("err" 90) and nothing is stored.
    std::size_t maxHashBytes = 128;
    // The clock of that bound: the steady clock, or the stand-in's limit clock.
    LimitClock now = std::chrono::steady_clock::now;
};

namespace longconn {
class ServerCore;
}

// The long-connection server of the stand-in: accepts TCP connections, reads the
// client's frames, answers the message codes, routes chat messages to recipients who are
// online, and carries the admin pushes and faults.
//
// Threading: all socket work, every call into the Directory and every timer run on the
// RunLoop given to the constructor, whichever thread runs it. start() and stop() are
// called on that thread. The admin entry points may be called from any thread.
class LongConnectionServer final : public LongConnectionAdmin {
public:
    LongConnectionServer(core::RunLoop& loop, std::shared_ptr<Directory> directory,
                         LongConnectionOptions options);
    ~LongConnectionServer() override;
    LongConnectionServer(const LongConnectionServer&) = delete;
    LongConnectionServer& operator=(const LongConnectionServer&) = delete;

    // Binds and listens; an error when the address or port cannot be used.
    core::Status start();
    // Closes the listener and every connection.
    void stop();
    std::uint16_t port() const;

    core::Status push(std::int64_t uid, int code, const foundation::Value& payload) override;
    core::Result<std::int64_t> sendChat(const ChatMessage& message) override;
    void sessionKeyChanged(const std::string& ssid) override;
    core::Status sendSignal(std::int64_t uid, int code) override;
    core::Status expireSession(const std::string& ssid) override;
    std::vector<std::int64_t> onlineUsers() override;
    void sessionEnded(const std::string& ssid) override;
    void sessionLoggedOut(const std::string& ssid) override;
    core::Status injectFault(const LongConnectionFault& fault) override;
    void clearFaults() override;

private:
    std::shared_ptr<longconn::ServerCore> m_impl;
};

} // namespace standin

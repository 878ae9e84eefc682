#pragma once

#include "platform/core/Timer.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/SocketClient.h"

#include <memory>

class socketDelegate;

// The application delegate: keeps the long connection (connect and authenticate, the 10 s
// heartbeat, reconnects) and logs in again silently when the connection comes back.
// Made once by the program and kept for its whole life.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr double kHeartBeatInterval = 10.0;
    static constexpr double kConnectTimeout = 2.0;

    AppDelegate() = default;
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The launch steps of the long connection, in launch order: stamps the "heartbeat"
    // default with the launch date, starts the repeating heartbeat timer, observes
    // "reconnectSocket" for the life of the delegate, and binds the one socket delegate to
    // the shared socket (no connection yet). The delegate must be owned by a shared_ptr.
    void startLongConnectionServices();

    // Connect and authenticate: drops the current connection, connects anew and, when there
    // is a session id, sends the authentication message at once.
    void reconnectSocketService();
    // The heartbeat timer's action: reconnects a dropped connection while the user stays
    // online, or writes one 0x00 on a live one.
    void checkHeartBeat();
    // Once the connection is back after the network returned: stops observing
    // "didConnectToHost" and logs in again silently.
    void didConnectToHost();
    // The silent re-login: a fresh session id from "/login", then a new authenticated
    // connection.
    void reLogin();

    const std::shared_ptr<net::SocketClient>& socket() const { return m_socket; }
    const std::shared_ptr<core::Timer>& heartBeatTimer() const { return m_heartBeatTimer; }

private:
    void connectAndAuthenticate();
    void reLoginAnswered(const net::HttpResponse& response);

    std::shared_ptr<net::SocketClient> m_socket;
    std::shared_ptr<core::Timer> m_heartBeatTimer;
};

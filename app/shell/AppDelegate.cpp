/*
 * Runs the long connection and the silent re-login for the application delegate.
 * startLongConnectionServices stamps a launch time, starts the repeating heartbeat and routes the
 * reconnectSocket notification to reconnectSocketService. That path, like a successful re-login,
 * goes through connectAndAuthenticate. checkHeartBeat either asks for that reconnect or writes to
 * the live socket. reLogin sends a LoginRequest, and reLoginAnswered acts on the answer's state,
 * dropping it when the session's logout count moved since the request. The online and logging-in
 * flags live in the current user's connection state, which the rest of the session shares.
 */
#include "shell/AppDelegate.h"

#include "common/longconn/SocketAuthentication.h"
#include "common/longconn/SocketShared.h"
#include "common/longconn/socketDelegate.h"
#include "common/requests/LoginRequest.h"
#include "common/session/AppConfig.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"

#include <chrono>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Seconds since the Date's epoch, fractions kept; startLongConnectionServices stores this form and
// checkHeartBeat subtracts from it.
double secondsSince1970(foundation::Date date) {
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

} // namespace

// Stops the repeating timer; its callback holds only a weak pointer, so without this it would go
// on firing and find nothing to lock.
AppDelegate::~AppDelegate() {
    if (m_heartBeatTimer) m_heartBeatTimer->invalidate();
}

void AppDelegate::startLongConnectionServices() {
    auto& defaults = foundation::UserDefaults::standard();
    // The launch stamp that checkHeartBeat reads back; a failed write or synchronize goes to
    // Log::failed and does not stop the launch.
    core::Log::failed(defaults.setObject("heartbeat", secondsSince1970(foundation::currentDate())));
    core::Log::failed(defaults.synchronize());

    // The timer and the observer both capture this weak pointer, so neither callback keeps the
    // delegate alive, and each does nothing once it is gone.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_heartBeatTimer =
        core::Timer::scheduled(core::seconds(kHeartBeatInterval), true, weak, [weak](core::Timer&) {
            if (auto self = weak.lock()) self->checkHeartBeat();
        });

    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), Notifications::kReconnectSocket, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->reconnectSocketService();
        });

    // A new socketDelegate is installed before the shared socket is taken; no connection is opened
    // here, which waits for the first reconnect.
    SocketShared::setDelegate(std::make_shared<socketDelegate>());
    m_socket = SocketShared::sharedSocket();
}

void AppDelegate::reconnectSocketService() {
    // The pass phrase is refreshed from the current config before every reconnect, so the
    // authentication sent afterwards uses it.
    Util::getCurrentUserInfo()->connection().Pi = AppConfig::current().socketPassPhrase;
    core::Log::line("AppDelegate reconnectSocketService");
    connectAndAuthenticate();
}

void AppDelegate::connectAndAuthenticate() {
    auto user = Util::getCurrentUserInfo();
    auto socket = SocketShared::sharedSocket();
    // The shared socket is dropped first, so a reconnect on a live connection starts from a closed
    // socket.
    socket->disconnect();

    const auto& config = AppConfig::current();
    // A failed connect only marks the user offline and logs; the next heartbeat then asks for a
    // reconnect if networkStatus is nonzero and isKeepOnline is set.
    if (auto status =
            socket->connectToHost(config.socketHost, config.socketPort, core::seconds(kConnectTimeout));
        !status) {
        user->connection().isOnline = false;
        core::Log::line(format("ReconnectSocketService error: %@", status.error().message));
        return;
    }
    // Online from the attempt on: the authentication below is queued until the socket opens.
    user->connection().isOnline = true;
    SocketAuthentication::send();
}

void AppDelegate::checkHeartBeat() {
    auto user = Util::getCurrentUserInfo();
    // An offline user gets a reconnect only when networkStatus is nonzero and isKeepOnline is set,
    // otherwise the tick does nothing; the request goes through the notification and reaches
    // reconnectSocketService by the observer set at launch.
    if (!user->connection().isOnline) {
        if (user->connection().networkStatus != 0 && user->connection().isKeepOnline)
            foundation::NotificationCenter::defaultCenter().post(Notifications::kReconnectSocket);
        return;
    }
    // The logged interval is measured from the stamp written in startLongConnectionServices, e.g.
    // a stamp of 1000.0 read at 1030.5 logs 30.5.
    const double launched = foundation::UserDefaults::standard().objectForKey("heartbeat").doubleValue();
    core::Log::line(
        format("This Heartbeat interval: %f", secondsSince1970(foundation::currentDate()) - launched));
    // Writes to the live connection with no timeout, keeping traffic on it between ticks.
    SocketShared::sharedSocket()->writeData(foundation::Data{0x00}, net::SocketClient::kNoTimeout, 0);
}

void AppDelegate::didConnectToHost() {
    // Removing the observer first makes this run once per registration; marking the user online
    // lets reLogin's online check pass.
    foundation::NotificationCenter::defaultCenter().removeObserver(this, Notifications::kDidConnectToHost);
    Util::getCurrentUserInfo()->connection().isOnline = true;
    reLogin();
}

void AppDelegate::reLogin() {
    auto user = Util::getCurrentUserInfo();
    // Nothing to do while offline or when no account is known; otherwise the flags show a log-in
    // in progress.
    if (!user->connection().isOnline || user->identity().account.empty()) return;
    user->connection().isLogining = true;
    user->connection().didLogin = false;

    // The session keeps the digest, the log-in credential itself: masked in every line.
    const LoginRequest request{user->identity().account, user->password()};
    core::Log::addSecret(request.password);
    core::Log::line(format("reLogin Request >>> %@\n%@", urlOf<LoginRequest>(), request.body()));
    send(request,
         net::weakCompletion(shared_from_this(), [started = user->logoutCount()](
                                                     AppDelegate& self, const net::HttpResponse& response) {
             self.reLoginAnswered(response, started);
         }));
}

void AppDelegate::reLoginAnswered(const net::HttpResponse& response, std::uint64_t started) {
    auto user = Util::getCurrentUserInfo();
    // The session logged out meanwhile: its answer must not bring it back.
    if (user->logoutCount() != started) return;
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        // A failed request ends the attempt: isLogining is cleared and didLogin is set.
        user->connection().isLogining = false;
        user->connection().didLogin = true;
        return;
    }
    // Mask the new session id before the answer reaches the log.
    core::Log::addSecret(LoginRequest::sessionIdIn(response.json));
    core::Log::line(format("reLogin Response <<< %@", response.json));
    // isLogining stays set on this path, whatever the state below.
    user->connection().isLogining = true;

    // An unreadable answer skips the switch but still reaches the banner notification at the end.
    if (const auto answer = LoginRequest::read(response.json)) {
        switch (answer->state) {
        // State 0 stores the new session id and uid before reconnecting, so connectAndAuthenticate
        // runs with them in the session.
        case 0:
            core::Log::line("重新登录成功！");
            user->setSsid(answer->ssid);
            user->identity().uid = answer->uid;
            connectAndAuthenticate();
            break;
        case 9:
            // The password was changed or reset elsewhere: the main tab bar logs out.
            foundation::NotificationCenter::defaultCenter().post(Notifications::kPasswordChanged);
            break;
        // State 10 drops the "lastLogin" entry from the account map and rewrites the map's plist,
        // but only when its path is known.
        case 10:
            user->contacts().AccountUidInfoDic.erase("lastLogin");
            if (!user->paths().AccountUidInfoDicPath.empty())
                core::Log::failed(foundation::PropertyList::writeFile(user->paths().AccountUidInfoDicPath,
                                                                      user->contacts().AccountUidInfoDic));
            break;
        // Other states leave the session as it is.
        default:
            break;
        }
    }
    // Posted after every successful request, whatever the state and even when the answer could not
    // be read.
    foundation::NotificationCenter::defaultCenter().post(Notifications::kAgainGetBannerPic);
}

} // namespace school

#pragma once

#include "platform/core/Timer.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/SocketClient.h"
#include "platform/ui/Application.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace foundation {
class ObjectStore;
}
namespace net {
class Reachability;
}
namespace ui {
class Window;
class NavigationController;
} // namespace ui

namespace school {

class socketDelegate;

// The application delegate: keeps the long connection (connect and authenticate, the 10 s
// heartbeat, reconnects) and logs in again silently when the connection comes back.
// Made once by the program and kept for its whole life.
class AppDelegate : public ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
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
    // Each time the push service delivers the device token: the device body to the API
    // server's "/app/putToken"; only a failure is logged.
    void pushToken();

    const std::shared_ptr<net::SocketClient>& socket() const { return m_socket; }
    const std::shared_ptr<core::Timer>& heartBeatTimer() const { return m_heartBeatTimer; }

    // --- Start-up and the application's life cycle

    // The launch, in order: window, session defaults, reachability, the long connection's
    // services, the account map, remote notifications, the guide-page database, then the
    // log-in screen (or the feature pager on the first launch of a new version).
    bool didFinishLaunching(ui::Application& app, const foundation::Value& options) override;
    // Ends editing, sets the icon badge from the unread counts, closes the chat tools.
    void willResignActive(ui::Application& app) override;
    // A fresh connection for a logged-in account; then the settings may reload.
    void willEnterForeground(ui::Application& app) override;
    // Saves the object store.
    void willTerminate(ui::Application& app) override;

    void startMonitoringNetworkStatus();
    // A reachability change: lost closes the connection, back reconnects while keep-online.
    void reachabilityChanged(int status);
    // Loads Documents/AccountUidInfo.plist into the session, making an empty one when absent.
    // An unreadable file is renamed aside (".unreadable", then ".unreadable-2" ...) and
    // logged; the session goes on with an empty map.
    void loadAccountUidInfoDic();
    // Renames the file to the first free ".unreadable" name beside it; that path, or empty
    // when it could not be moved (then it is left where it is).
    static std::string setAside(const std::string& path);
    // Our push layer: the device token is made once per data root and kept under it.
    void registerForRemoteNotifications();
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& tokenText);
    // Only logged: without a token there is no device registration.
    void didFailToRegisterForRemoteNotifications(const std::string& error);
    // A notification delivered while running: logged, and announced as "changeTabBar" when
    // the application is active; the completion is always called.
    void didReceiveRemoteNotification(const foundation::Value& userInfo,
                                      const std::function<void()>& completion);
    // The log-in screen inside a new navigation controller, as the window's root.
    void showLoginScreen();

    // Steps owned by other screens' work, called at their place in the launch.
    void startVersionCheck();
    void showNewFeaturePager();
    // A new version throws away the caches and the guide pages, nothing a user made.
    void clearCachesOfOldVersion();
    void openGuidePageDatabase();
    // The device registration with the token (the API server's "/app/putToken").
    void registerDevice();

    // The object store in Documents/Dalrun.sqlite, opened on first read; null when it cannot
    // be opened (logged), which nothing else depends on.
    std::shared_ptr<foundation::ObjectStore> managedObjectContext();
    void saveContext();

    // The short version text of this build ("oldVersion" remembers the last launched one).
    static std::string shortVersion();
    // The sum of the unread counts, as the icon badge shows it (at most 99).
    static std::uint64_t unreadSum();

    const std::shared_ptr<ui::Window>& window() const { return m_window; }
    const std::shared_ptr<ui::NavigationController>& nav() const { return m_nav; }
    net::Reachability* reachability() const { return m_reachability.get(); }
    std::uint64_t badgeValue() const { return m_badgeValue; }
    bool isLaunchedByNotification() const { return m_isLaunchedByNotification; }

private:
    void connectAndAuthenticate();
    void reLoginAnswered(const net::HttpResponse& response, std::uint64_t logoutCountAtStart);

    std::shared_ptr<net::SocketClient> m_socket;
    std::shared_ptr<core::Timer> m_heartBeatTimer;

    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::NavigationController> m_nav;
    std::shared_ptr<net::Reachability> m_reachability;
    std::uint64_t m_badgeValue = 0;
    bool m_isLaunchedByNotification = false;
    bool m_observesDidConnectToHost = false;
    std::shared_ptr<foundation::ObjectStore> m_objectStore;
    bool m_objectStoreTried = false;
};

} // namespace school

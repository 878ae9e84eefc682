#pragma once

#include "platform/core/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Whether the network can be reached, and how: 0 not reachable, 1 by cellular (WWAN),
// 2 by Wi-Fi. On Linux it follows the default routes and the state of their interfaces;
// a wired interface counts as Wi-Fi, and the loopback interface alone counts as Wi-Fi too,
// so that the client keeps working against a service on this machine while offline.
//
// Once its notifier is started it looks again every two seconds on the run loop and, on a
// change, posts kReachabilityChangedNotification (object: the new status, sender: this
// monitor) and calls the change handler.
class Reachability {
public:
    enum Status : int { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    static constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";
    static constexpr core::Duration kPollInterval = core::seconds(2);

    // Reads the status now.
    using Probe = std::function<int()>;

    explicit Reachability(core::RunLoop& loop, Probe probe = systemStatus);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // The status now (the test's status when one is set).
    int currentStatus() const;

    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const { return m_notifying; }
    // Called on every change while the notifier runs, after the notification.
    void setChangeHandler(std::function<void(int status)> handler) { m_handler = std::move(handler); }

    // Replaces what the system says until clearStatusForTesting(); a change is announced at
    // once when the notifier runs.
    void setStatusForTesting(int status);
    void clearStatusForTesting();

    struct Interface {
        std::string name;
        bool up = false;      // IFF_UP
        bool running = false; // IFF_RUNNING: the link is there
        bool loopback = false;
    };
    // The status the system state gives: the texts of /proc/net/route and
    // /proc/net/ipv6_route, and the interfaces.
    static int statusFrom(std::string_view ipv4Routes, std::string_view ipv6Routes,
                          const std::vector<Interface>& interfaces);
    // statusFrom() of this machine's state.
    static int systemStatus();

private:
    void check();

    core::RunLoop& m_loop;
    Probe m_probe;
    std::optional<int> m_testStatus;
    std::function<void(int)> m_handler;
    bool m_notifying = false;
    int m_lastStatus = NotReachable;
    core::TimerHandle m_timer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace net

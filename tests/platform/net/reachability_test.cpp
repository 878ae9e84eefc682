/*
 * Tests Reachability three ways: statusFrom on hand-written route tables and interface lists,
 * systemStatus on the real machine, and the polling notifier under a manual clock. statusFrom
 * returns 0, 1 or 2, which the last test ties to NotReachable, ReachableViaWWAN and
 * ReachableViaWiFi. The notifier test feeds in a status function the test can change. It checks
 * that changes reach NotificationCenter observers and the change handler only while started, and
 * that a test status overrides the probe until cleared.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

namespace net {
namespace {

using Interface = Reachability::Interface;

// Tab-separated header row for the IPv4 route text; cases prepend it except where the table is
// meant to be empty or garbled.
constexpr const char* kRouteHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one row in which interface, destination, flags and mask vary per case, while every other
// column stays fixed.
std::string route(const std::string& iface, const char* destination, const char* flags, const char* mask) {
    return iface + "\t" + destination + "\t0101A8C0\t" + flags + "\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}

TEST(ReachabilityTest, StatusFollowsTheDefaultRouteAndItsInterface) {
    const Interface lo{"lo", true, true, true};
    const Interface eth{"eth0", true, true, false};
    const Interface wlanDown{"wlan0", true, false, false};
    const Interface wwan{"wwan0", true, true, false};
    const std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "fe800000000000000000000000000001 00000400 00000001 00000000 00000003 wlan0\n";
    const std::string v6Unreachable =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
        "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200 lo\n";
    struct Case {
        const char* name;
        std::string v4;
        std::string v6;
        std::vector<Interface> interfaces;
        int status;
    };
    // Expected results: 2 where a default route on a non-cellular interface that is up or a live
    // loopback remains, 1 for a cellular route alone, 0 where neither holds.
    const Case cases[] = {
        {"wired default route",
         kRouteHeader + route("eth0", "00000000", "0003", "00000000"),
         "",
         {lo, eth},
         2},
        {"cellular default route",
         kRouteHeader + route("wwan0", "00000000", "0003", "00000000"),
         "",
         {lo, wwan},
         1},
        {"Wi-Fi wins over cellular",
         kRouteHeader + route("wwan0", "00000000", "0003", "00000000") +
             route("eth0", "00000000", "0003", "00000000"),
         "",
         {lo, wwan, eth},
         2},
        {"IPv6 default route", kRouteHeader, v6Default, {wwan, Interface{"wlan0", true, true, false}}, 2},
        {"link down, only loopback left",
         kRouteHeader + route("wlan0", "00000000", "0003", "00000000"),
         "",
         {lo, wlanDown},
         2},
        {"cellular link down, nothing left",
         kRouteHeader + route("wwan0", "00000000", "0003", "00000000"),
         "",
         {Interface{"wwan0", true, false, false}},
         0},
        {"no default route, no loopback",
         kRouteHeader + route("eth0", "0000A8C0", "0001", "00FFFFFF"),
         "",
         {eth},
         0},
        {"rejecting route",
         kRouteHeader + route("wwan0", "00000000", "0201", "00000000"),
         v6Unreachable,
         {wwan},
         0},
        {"loopback down", "", "", {Interface{"lo", false, false, true}}, 0},
        {"garbled tables", "nonsense\n\t\t\n", "1 2 3\n", {}, 0},
    };
    for (const auto& c : cases) {
        // Each case names itself in the failure message, since one test runs them all.
        EXPECT_EQ(Reachability::statusFrom(c.v4, c.v6, c.interfaces), c.status) << c.name;
    }
}

TEST(ReachabilityTest, ThisMachineIsReachableAtLeastThroughLoopback) {
    // Reads this machine's real tables; only "not NotReachable" is asserted, as which interface
    // carries the default route differs between machines.
    EXPECT_NE(Reachability::systemStatus(), Reachability::NotReachable);
}

TEST(ReachabilityTest, AnnouncesChangesWhileTheNotifierRuns) {
    // A manual clock, so time passes only through advance and the polling step can be checked to
    // the tenth of a second.
    core::RunLoop loop(std::make_shared<core::ManualClock>());
    int systemSays = Reachability::ReachableViaWiFi;
    // The second argument replaces the system probe; changing systemSays is how the test changes
    // the network.
    Reachability reachability(loop, [&] { return systemSays; });

    std::vector<std::pair<int, const void*>> notified;
    std::vector<int> handled;
    auto owner = std::make_shared<int>(0);
    foundation::NotificationCenter::of(loop).addObserver(
        owner, Reachability::kReachabilityChangedNotification,
        [&](const foundation::Notification& n) { notified.emplace_back(n.object.intValue(), n.sender); });
    reachability.setChangeHandler([&](int status) { handled.push_back(status); });

    systemSays = Reachability::NotReachable;
    // Before startNotifier no poll announces anything, yet currentStatus already returns the
    // probe's present value.
    loop.advance(core::seconds(10));
    EXPECT_TRUE(notified.empty()); // not started yet
    EXPECT_EQ(reachability.currentStatus(), Reachability::NotReachable);

    ASSERT_TRUE(reachability.startNotifier());
    systemSays = Reachability::ReachableViaWWAN;
    // The first poll after start lands at 2 s: nothing at 1.9 s, then one notification carrying 1
    // (ReachableViaWWAN) with the Reachability object as sender.
    loop.advance(core::seconds(1.9));
    EXPECT_TRUE(notified.empty());
    loop.advance(core::seconds(0.1));
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], std::make_pair(1, static_cast<const void*>(&reachability)));
    loop.advance(core::seconds(10)); // no change, no news
    EXPECT_EQ(notified.size(), 1u);

    // A test status takes over at once and holds until cleared.
    reachability.setStatusForTesting(Reachability::NotReachable);
    // Set twice with the same value; handled records 0 only once below, so a repeat is not a
    // change.
    reachability.setStatusForTesting(Reachability::NotReachable);
    EXPECT_EQ(reachability.currentStatus(), Reachability::NotReachable);
    systemSays = Reachability::ReachableViaWiFi;
    // Four seconds span at least one poll while the probe says Wi-Fi, yet nothing is reported
    // because the test status holds.
    loop.advance(core::seconds(4));
    reachability.clearStatusForTesting();
    // 1 from the WWAN poll, 0 from the test status, and 2 as soon as clearing falls back to the
    // probe's Wi-Fi; notified grew by the same two.
    EXPECT_EQ(handled, (std::vector<int>{1, 0, 2}));
    ASSERT_EQ(notified.size(), 3u);

    reachability.stopNotifier();
    systemSays = Reachability::NotReachable;
    // After stopNotifier, a change that ten seconds of polling would have caught produces no
    // notification.
    loop.advance(core::seconds(10));
    EXPECT_EQ(notified.size(), 3u);
}

} // namespace
} // namespace net

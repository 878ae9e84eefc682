/*
 * Works out whether and how the network can be reached by reading the IPv4 and IPv6 route tables
 * and the interface flags, and tells observers when that answer changes. systemStatus() gathers
 * the interfaces with getifaddrs and the texts of the two /proc route files, then hands them to
 * statusFrom(). statusFrom() is a pure function of those texts, so it can be fed canned tables. A
 * Reachability object calls its probe through currentStatus(), unless a test status has been set.
 * Once started, it polls that on the run loop and, on each change, posts the notification before
 * it calls the handler.
 */
#include "platform/net/Reachability.h"

#include "platform/foundation/NotificationCenter.h"

#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <sstream>

namespace net {

namespace {

constexpr unsigned long kRouteUp = 0x0001;     // RTF_UP
constexpr unsigned long kRouteReject = 0x0200; // RTF_REJECT

// Splits a line on any run of whitespace, so the padded columns of the /proc tables become one
// entry each; a blank line gives an empty vector.
std::vector<std::string> fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string f; in >> f;)
        out.push_back(std::move(f));
    return out;
}

// A field that is not hex gives 0, which usable() rejects, so a garbled flags column drops the
// route instead of throwing.
unsigned long hex(const std::string& text) {
    try {
        return std::stoul(text, nullptr, 16);
    } catch (...) {
        return 0;
    }
}

// Interfaces that carry a default route, from both route tables.
std::vector<std::string> defaultRouteInterfaces(std::string_view ipv4Routes, std::string_view ipv6Routes) {
    std::vector<std::string> out;
    // A route counts only when it is up and not a reject route; for example flags "0003" pass (3 &
    // 0x1 set, no 0x200), while "0201" fail.
    auto usable = [](unsigned long flags) { return (flags & kRouteUp) && !(flags & kRouteReject); };
    {
        // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
        std::istringstream in{std::string(ipv4Routes)};
        for (std::string line; std::getline(in, line);) {
            const auto f = fields(line);
            // The header line and short lines are skipped; a default route has both destination
            // (column 1) and mask (column 7) equal to 00000000.
            if (f.size() < 8 || f[0] == "Iface") continue;
            if (f[1] == "00000000" && f[7] == "00000000" && usable(hex(f[3]))) out.push_back(f[0]);
        }
    }
    {
        // destination prefix-length source prefix-length next-hop metric refcount use flags interface
        std::istringstream in{std::string(ipv6Routes)};
        for (std::string line; std::getline(in, line);) {
            const auto f = fields(line);
            if (f.size() < 10) continue;
            // An IPv6 default route has a 32-digit zero destination and prefix length "00"; routes
            // on "lo" are left out here, and loopback is handled separately in statusFrom().
            if (f[0] == std::string(32, '0') && f[1] == "00" && usable(hex(f[8])) && f[9] != "lo")
                out.push_back(f[9]);
        }
    }
    return out;
}

// The interface type is judged only by its name prefix; every other name, wired ones included, is
// treated as Wi-Fi.
bool isCellular(const std::string& name) {
    for (const char* prefix : {"wwan", "wwp", "ppp", "rmnet", "ccmni"}) {
        if (name.starts_with(prefix)) return true;
    }
    return false;
}

std::string readFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

int Reachability::statusFrom(std::string_view ipv4Routes, std::string_view ipv6Routes,
                             const std::vector<Interface>& interfaces) {
    // Linear search by name; a route whose interface is not in the list gives null and is skipped.
    auto find = [&](const std::string& name) -> const Interface* {
        for (const auto& i : interfaces) {
            if (i.name == name) return &i;
        }
        return nullptr;
    };
    int best = NotReachable;
    for (const auto& name : defaultRouteInterfaces(ipv4Routes, ipv6Routes)) {
        const Interface* i = find(name);
        if (!i || !i->up || !i->running) continue;
        // Wi-Fi (2) outranks cellular (1), so with default routes on both wwan0 and eth0 the
        // result is ReachableViaWiFi.
        best = std::max(best, isCellular(name) ? static_cast<int>(ReachableViaWWAN)
                                               : static_cast<int>(ReachableViaWiFi));
    }
    // With no usable default route, a loopback interface that is up still yields Wi-Fi; with
    // neither, the result is NotReachable.
    if (best != NotReachable) return best;
    for (const auto& i : interfaces) {
        if (i.loopback && i.up) return ReachableViaWiFi;
    }
    return NotReachable;
}

int Reachability::systemStatus() {
    std::vector<Interface> interfaces;
    ifaddrs* list = nullptr;
    // If getifaddrs fails, the list stays empty, no route can match and no loopback is seen, so
    // the result is NotReachable.
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_name) continue;
            Interface* known = nullptr;
            // getifaddrs yields one entry per address, so one interface name can come up several
            // times; those entries are merged into one Interface.
            for (auto& i : interfaces) {
                if (i.name == a->ifa_name) known = &i;
            }
            // The pointer into the vector is used only before the next emplace_back, so a
            // reallocation cannot leave it dangling.
            if (!known) known = &interfaces.emplace_back(Interface{a->ifa_name});
            // Flags are OR-ed over all entries of a name, so one entry that reports the interface
            // as up is enough.
            known->up = known->up || (a->ifa_flags & IFF_UP);
            known->running = known->running || (a->ifa_flags & IFF_RUNNING);
            known->loopback = known->loopback || (a->ifa_flags & IFF_LOOPBACK);
        }
        ::freeifaddrs(list);
    }
    // A route file that cannot be opened reads as an empty text and contributes no routes.
    return statusFrom(readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"), interfaces);
}

Reachability::Reachability(core::RunLoop& loop, Probe probe) : m_loop(loop), m_probe(std::move(probe)) {}

Reachability::~Reachability() {
    m_timer.cancel();
}

int Reachability::currentStatus() const {
    if (m_testStatus) return *m_testStatus;
    // Without a probe, the status is always NotReachable.
    return m_probe ? m_probe() : static_cast<int>(NotReachable);
}

bool Reachability::startNotifier() {
    // A second call leaves the running timer in place and keeps the recorded baseline.
    if (m_notifying) return true;
    m_notifying = true;
    // The baseline is taken before polling starts, so the first tick posts only if the status
    // differs from it.
    m_lastStatus = currentStatus();
    m_timer = m_loop.every(kPollInterval, [this] { check(); });
    return true;
}

void Reachability::stopNotifier() {
    m_notifying = false;
    m_timer.cancel();
}

void Reachability::setStatusForTesting(int status) {
    m_testStatus = status;
    // Checking at once lets a test see the notification and handler run without waiting for a
    // timer tick.
    if (m_notifying) check();
}

void Reachability::clearStatusForTesting() {
    m_testStatus.reset();
    if (m_notifying) check();
}

void Reachability::check() {
    const int status = currentStatus();
    if (status == m_lastStatus) return;
    m_lastStatus = status;
    // The weak copy outlives this object; if an observer destroys the monitor during post(),
    // m_alive is freed and alive expires.
    std::weak_ptr<bool> alive = m_alive;
    foundation::NotificationCenter::of(m_loop).post(kReachabilityChangedNotification,
                                                    foundation::Value(status), {}, this);
    if (alive.expired() || !m_handler) return; // an observer may have destroyed the monitor
    // The handler is copied so that it can replace itself through setChangeHandler() while it runs
    // without destroying the running function.
    auto handler = m_handler;
    handler(status);
}

} // namespace net

#pragma once

namespace standin {

struct RouteContext;

// The security server's notice lists, at its root (not under "/v2"): "/v4/all" (the newest
// of each category) and "/v4/flush" (one category page by page). Flat bodies with "ssid".
class NoticeRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin

#pragma once

namespace standin {

struct RouteContext;

// The security server's log-in and session endpoints under "/v2".
class SecurityRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin

#pragma once

namespace standin {

struct RouteContext;

// The security server's chat groups under "/v2": the caller's groups, a group's record and
// its members.
class GroupRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin

#pragma once

namespace standin {

struct RouteContext;

// The security server's account operations of a signed-in user under "/v2": the password
// change and the feedback form.
class AccountRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin

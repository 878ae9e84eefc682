#pragma once

namespace standin {

struct RouteContext;

// The security server's friends and people under "/v2": the contacts list, a person's card,
// finding an account, and the friend requests.
class ContactRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin

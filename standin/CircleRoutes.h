#pragma once

namespace standin {

struct RouteContext;

// The circle server under "/v2/blog" (on the API server's listener): pages of posts, their
// praise and comments, praising.
class CircleRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin

#pragma once

namespace standin {

struct RouteContext;

// The security server's activation codes and bindings under "/v2": looking a code up, a parent
// binding the code's student, and releasing a bound student.
class BindingRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin

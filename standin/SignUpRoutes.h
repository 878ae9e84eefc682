#pragma once

namespace standin {

struct RouteContext;

// Accounts made and recovered without a session, on the security server: the sign-up from an
// activation code ("/reg"), the SMS codes of sign-up and reset ("/sms") and the password reset
// ("/find").
struct SignUpRoutes {
    static void mount(const RouteContext& context);
};

} // namespace standin

#pragma once

namespace standin {

struct RouteContext;

// The signed-in user's own profile on the security server: "/UpdateUser", and the change of
// mobile number by SMS code ("/sendUpdatePhoneSMS", "/updateUserPhone").
struct ProfileRoutes {
    static void mount(const RouteContext& context);
};

} // namespace standin

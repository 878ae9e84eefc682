#pragma once

#include <memory>

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class LoginThrottle;
class LongConnectionAdmin;
class Store;

// The security server's log-in and session endpoints under "/v2".
class SecurityRoutes {
public:
    // socket may be null (no long connection running); "/logout" detaches the session there.
    static void mount(httplib::Server& server, Store& store, Faults& faults, LongConnectionAdmin* socket,
                      std::shared_ptr<LoginThrottle> throttle);
};

} // namespace standin

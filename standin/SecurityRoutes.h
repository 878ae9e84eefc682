#pragma once

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class SocketControl;
class Store;

// The security server's log-in and session endpoints under "/v2".
class SecurityRoutes {
public:
    // socket may be null (no long connection running).
    static void mount(httplib::Server& server, Store& store, Faults& faults, SocketControl* socket);
};

} // namespace standin

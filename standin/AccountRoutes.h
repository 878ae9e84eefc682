#pragma once

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class LongConnectionAdmin;
class Store;

// The security server's account operations of a signed-in user under "/v2": the password
// change and the feedback form.
class AccountRoutes {
public:
    // socket may be null; a password change moves the session's long connection to the new key.
    static void mount(httplib::Server& server, Store& store, Faults& faults, LongConnectionAdmin* socket);
};

} // namespace standin

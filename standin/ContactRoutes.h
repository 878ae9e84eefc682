#pragma once

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class Store;

// The security server's friends, groups and people under "/v2": the lists the chat tab and
// the contacts side read, and the friend requests.
class ContactRoutes {
public:
    static void mount(httplib::Server& server, Store& store, Faults& faults);
};

} // namespace standin

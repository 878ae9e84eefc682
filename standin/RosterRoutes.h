#pragma once

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class Store;

// The security server's rosters and bindings under "/v2": a parent's bound students, a
// student's teachers and guardians, a teacher's classes and their students, and binding by
// a parent activation code.
class RosterRoutes {
public:
    static void mount(httplib::Server& server, Store& store, Faults& faults);
};

} // namespace standin

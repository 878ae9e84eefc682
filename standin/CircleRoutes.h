#pragma once

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class Store;

// The circle server under "/v2/blog": pages of posts, their praise and comments, praising.
class CircleRoutes {
public:
    static void mount(httplib::Server& server, Store& store, Faults& faults);
};

} // namespace standin

#pragma once

namespace httplib {
class Server;
}

namespace standin {

class Faults;
class Notices;
class Store;

// The security server's notice lists, at its root (not under "/v2"): "/v4/all" (the newest
// of each category) and "/v4/flush" (one category page by page). Flat bodies with "ssid".
class NoticeRoutes {
public:
    static void mount(httplib::Server& server, Store& store, Faults& faults, Notices& notices);
};

} // namespace standin

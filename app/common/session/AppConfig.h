#pragma once

#include "platform/foundation/Config.h"

namespace school {

// The configuration the app runs with (the environment's): server addresses, the socket pass
// phrase, trusted CA files. Set once by the program (or a test) before anything talks to a
// server.
class AppConfig {
public:
    static const foundation::Config& current();
    static void set(foundation::Config config);

    // Base addresses of the servers, as the call sites join them with a path ("%@%@").
    static const std::string& securityServer() { return current().securityServer; }
    static const std::string& apiServer() { return current().apiServer; }
    static const std::string& circleServer() { return current().circleServer; }
    static const std::string& fileServer() { return current().fileServer; }
    static const std::string& webServer() { return current().webServer; }
    // The operator's telephone line, shown and dialled by the about page.
    static const std::string& serviceHotline() { return current().serviceHotline; }
};

} // namespace school

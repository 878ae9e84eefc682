#pragma once

namespace standin {

struct RouteContext;

// The service's web site as the client's in-app web page shows it: the service agreement
// ("/phone/fwxy/fwxy.html"), the log-in problems ("/loginProblem/problem.html") and the
// homework web application ("/apps/homework/index.html"), which talks to the client through
// the page's script bridge: it asks for the client's version and network type, shows the
// answers, and offers a handler the client may call. Mounted on the web server, and the web
// application also on the security server, where the open platform's https pages live.
class WebSiteRoutes {
public:
    static void mount(const RouteContext& context);
};

} // namespace standin

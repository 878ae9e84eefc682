#include "standin/AccountRoutes.h"
#include "standin/AdminRoutes.h"
#include "standin/ApiRoutes.h"
#include "standin/AppRoutes.h"
#include "standin/BindingRoutes.h"
#include "standin/CircleRoutes.h"
#include "standin/ContactRoutes.h"
#include "standin/FileRoutes.h"
#include "standin/GroupRoutes.h"
#include "standin/NoticeRoutes.h"
#include "standin/ProfileRoutes.h"
#include "standin/RosterRoutes.h"
#include "standin/RouteContext.h"
#include "standin/SecurityRoutes.h"
#include "standin/SignUpRoutes.h"
#include "standin/WebSiteRoutes.h"

namespace standin {

void mountRouteGroups(const RouteContext& context) {
    // Security server (HTTPS).
    SecurityRoutes::mount(context);
    NoticeRoutes::mount(context);
    ContactRoutes::mount(context);
    GroupRoutes::mount(context);
    RosterRoutes::mount(context);
    BindingRoutes::mount(context);
    AccountRoutes::mount(context);
    ProfileRoutes::mount(context);
    SignUpRoutes::mount(context);
    // API, circle and web-page server; the web site's own pages before the fixture's, which
    // answer every other address under /phone/. The web applications also on the security
    // server, which serves the open platform's https pages.
    WebSiteRoutes::mount(context);
    ApiRoutes::mount(context);
    AppRoutes::mount(context);
    CircleRoutes::mount(context);
    // File server.
    FileRoutes::mount(context);
    // Admin interface.
    AdminRoutes::mount(context);
}

} // namespace standin

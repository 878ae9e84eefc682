#include "standin/AccountRoutes.h"
#include "standin/AdminRoutes.h"
#include "standin/ApiRoutes.h"
#include "standin/BindingRoutes.h"
#include "standin/CircleRoutes.h"
#include "standin/ContactRoutes.h"
#include "standin/FileRoutes.h"
#include "standin/GroupRoutes.h"
#include "standin/NoticeRoutes.h"
#include "standin/RosterRoutes.h"
#include "standin/RouteContext.h"
#include "standin/SecurityRoutes.h"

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
    // API, circle and web-page server.
    ApiRoutes::mount(context);
    CircleRoutes::mount(context);
    // File server.
    FileRoutes::mount(context);
    // Admin interface.
    AdminRoutes::mount(context);
}

} // namespace standin

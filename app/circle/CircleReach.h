#pragma once

#include "common/session/CurrentUser.h"

namespace school {

// Whether the circle server can be asked now: a reachable network and a session id.
inline bool circleCanReach() {
    const auto user = currentUser();
    return user->connection().networkStatus != 0 && !user->ssid().empty();
}

} // namespace school

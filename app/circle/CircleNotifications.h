#pragma once

#include "common/session/Notifications.h"

namespace school {

// The notifications the circle data model posts, each with the model as its sender and no
// user information (the names live with the app's others in Notifications.h).
struct CircleNotifications {
    // A page of posts could not be had: the answer refused it, the request failed, or the cache
    // is empty while the network or the session is missing.
    static constexpr const char* kRequestFailed = Notifications::kRequestFailed;
    // The praise lists or the comments of the feed could not be had.
    static constexpr const char* kRequestTimedOut = Notifications::kRequestTimedOut;
    // One person's posts were read from the cache.
    static constexpr const char* kGetPersonData = Notifications::kGetPersonData;
};

} // namespace school

#pragma once

namespace school {

// The names of the notifications the circle data model posts, each with the model as its
// sender and no user information.
struct CircleNotifications {
    // A page of posts could not be had: the answer refused it, the request failed, or the cache
    // is empty while the network or the session is missing.
    static constexpr const char* kRequestFailed = "requestFailed";
    // The praise lists or the comments of the feed could not be had.
    static constexpr const char* kRequestTimedOut = "requestTimedOut";
    // One person's posts were read from the cache.
    static constexpr const char* kGetPersonData = "getPersonData";
};

} // namespace school

#pragma once

#include <memory>
#include <string>

namespace school {

// One sent message waiting for its acknowledgement: the request's hash, the id the shown
// message carries (its temporary id, kept through resends) and the content as sent (with
// emoticon keys; a file key for pictures). The window that sent it is kept weakly: while it
// lives it settles the message itself, once it is gone the pending list does.
struct chatCacheModel {
    std::string hashStr;
    std::string msgIdStr;
    std::string contentStr;
    std::weak_ptr<const void> window;
    const void* windowKey = nullptr;
};

} // namespace school

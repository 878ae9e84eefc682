#pragma once

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/foundation/Database.h"

#include <memory>

namespace school {

// The signed-in user's record, for the screens that read it at every step.
inline std::shared_ptr<UserData> currentUser() {
    return Util::getCurrentUserInfo();
}

// The signed-in user's database, or null while none is open (signed out, or it failed to open).
inline std::shared_ptr<foundation::Database> currentUserDatabase() {
    auto db = Util::getCurrentUserInfo()->db;
    return db && db->isOpen() ? db : nullptr;
}

} // namespace school

#pragma once

#include "platform/foundation/Value.h"

namespace school {

// What the rosters' answers teach the rest of the app about people: each record's head
// picture key (the head-picture map) and full name (the name map, and for guardians the
// nickname map too, since chats with them are titled by it). A record without the field
// leaves that map as it is; each map file is written once per answer.
class RosterNames {
public:
    RosterNames() = delete;

    enum class Maps { FullNames, FullNamesAsNicknames };
    static void remember(const foundation::Value& records, Maps maps);
};

} // namespace school

#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace school {

// The last log-in, kept in the user default "lastLogin": the bytes of the Base64 text of a
// keyed archive of {"account", "password"}. The password there is the MD5 hex digest of
// the password as typed (the "/login" credential), never the password itself; the defaults
// file is readable by the user only.
struct LastLoginRecord {
    static constexpr const char* kDefaultsKey = "lastLogin";

    std::string account;
    std::string passwordDigest;

    foundation::Data pack() const;
    // Nothing when the bytes are not such a record. A password entry that is not a digest
    // is dropped (the account is still given).
    static std::optional<LastLoginRecord> unpack(const foundation::Data& bytes);
    // The dictionary inside, as it is logged.
    foundation::Value dictionary() const;

    // Whether the text is a lower-case MD5 hex digest (32 characters of 0-9, a-f).
    static bool isDigest(const std::string& text);
};

} // namespace school

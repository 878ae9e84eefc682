#pragma once

#include "platform/foundation/Value.h"

#include <memory>

namespace school {

// Tells the servers which device, system and client version this is, with the push
// service's device token. The device body is shared by the token upload, the version
// check and the upload after each online log-in; the uploads only log their answers.
class pushVersion : public std::enable_shared_from_this<pushVersion> {
public:
    // The one instance (the environment's), made on first use.
    static std::shared_ptr<pushVersion> sharedModel();
    // After each successful online "/login": the device and version upload.
    static void applePush();

    // {"systemType", "version", "deviceToken", "deviceID", "systemVersion", "deviceModel"}.
    static foundation::Value deviceFields();
    // {"version": the build number's leading integer, "type": 1, "data": deviceFields()}.
    static foundation::Value deviceBody();

    // POST "/pushVersion" to the security server with the session id and the device fields.
    // (The instance operation of the same name as the class, under a name C++ allows.)
    void pushVersionToServer();

    pushVersion() = default;
};

} // namespace school

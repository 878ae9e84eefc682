#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

namespace standin {

struct Call;

// What became of a request's device fields.
enum class DeviceRecording {
    Kept,    // added, or in place of the row of the same device id and user
    TooLong, // a field is longer than any device's (nothing is stored)
    TooMany, // a new row past the day's rows of the address or the user (nothing is stored)
};

// Keeps the six device fields of "/app/putToken" (no session: user 0, bounded by the address)
// and "/pushVersion" (the session's user, bounded by the user): the device token within
// maxDeviceTokenBytes, the other texts within maxDeviceFieldBytes, and a new row only within
// the day's deviceRowsPerAddressADay or deviceRowsPerUserADay. The fields are already checked
// to be the device fields.
core::Result<DeviceRecording> recordDeviceOf(const Call& call, const foundation::Value& fields);

} // namespace standin

/*
 * Checks a request's device fields against the length bounds in the settings, then has the store
 * keep them. A new row is charged to that day's budget of the session's user, or of the caller's
 * address when there is no session.
 */
#include "standin/DeviceRecords.h"

#include "standin/JsonRoutes.h"
#include "standin/RateLimit.h"
#include "standin/RouteContext.h"
#include "standin/Settings.h"
#include "standin/Store.h"

namespace standin {

core::Result<DeviceRecording> recordDeviceOf(const Call& call, const foundation::Value& fields) {
    const Settings& settings = call.context.settings;
    if (fields["deviceToken"].stringValue().size() > settings.maxDeviceTokenBytes)
        return DeviceRecording::TooLong;
    for (const char* key : {"version", "deviceID", "systemVersion", "deviceModel"})
        if (fields[key].stringValue().size() > settings.maxDeviceFieldBytes) return DeviceRecording::TooLong;
    // Uid 0 means no session, so the address is what gets counted.
    const bool ofUser = call.uid != 0;
    RateLimit& rows = ofUser ? call.context.deviceRowsOfUsers : call.context.deviceRowsOfAddresses;
    const std::string key = ofUser ? userKey(call) : addressKey(call);
    // The check gives true while the key's budget has room. The store's success value is true when
    // the row was kept.
    auto kept = call.context.store.recordDevice(call.uid, fields, [&] { return !rows.take(key); });
    if (!kept) return kept.error();
    return *kept ? DeviceRecording::Kept : DeviceRecording::TooMany;
}

} // namespace standin

#include "contacts/RosterNames.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ContactsImages.h"
#include "platform/core/Log.h"
#include "platform/foundation/PropertyList.h"

namespace school {

using foundation::Value;

namespace {

void writeMap(const std::string& path, const Value& map) {
    if (path.empty() || !map.isDictionary()) return;
    core::Log::failed(foundation::PropertyList::writeFile(path, map));
}

} // namespace

void RosterNames::remember(const Value& records, Maps maps) {
    auto user = Util::getCurrentUserInfo();
    const bool nicknames = maps == Maps::FullNamesAsNicknames;
    if (!user->UidXmInfoDic.isDictionary()) user->UidXmInfoDic = Value(foundation::Dictionary{});
    if (nicknames && !user->UidNickInfoDic.isDictionary())
        user->UidNickInfoDic = Value(foundation::Dictionary{});
    for (const Value& record : records.items()) {
        if (!record.isDictionary() || record["uid"].isNil()) continue;
        ContactsImages::rememberIconKey(record["icon"], record["uid"]);
        const Value& xm = record["xm"];
        if (xm.isNil()) continue;
        user->UidXmInfoDic.set(record["uid"].describe(), xm);
        if (nicknames) user->UidNickInfoDic.set(record["uid"].describe(), xm);
    }
    writeMap(user->UidXmInfoDicPath, user->UidXmInfoDic);
    if (nicknames) writeMap(user->UidNickInfoDicPath, user->UidNickInfoDic);
}

} // namespace school

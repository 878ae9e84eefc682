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
    if (!user->contacts().UidXmInfoDic.isDictionary())
        user->contacts().UidXmInfoDic = Value(foundation::Dictionary{});
    if (nicknames && !user->contacts().UidNickInfoDic.isDictionary())
        user->contacts().UidNickInfoDic = Value(foundation::Dictionary{});
    for (const Value& record : records.items()) {
        if (!record.isDictionary() || record["uid"].isNil()) continue;
        ContactsImages::rememberIconKey(record["icon"], record["uid"]);
        const Value& xm = record["xm"];
        if (xm.isNil()) continue;
        user->contacts().UidXmInfoDic.set(record["uid"].describe(), xm);
        if (nicknames) user->contacts().UidNickInfoDic.set(record["uid"].describe(), xm);
    }
    writeMap(user->paths().UidXmInfoDicPath, user->contacts().UidXmInfoDic);
    if (nicknames) writeMap(user->paths().UidNickInfoDicPath, user->contacts().UidNickInfoDic);
}

} // namespace school

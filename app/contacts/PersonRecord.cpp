#include "contacts/PersonRecord.h"

#include "common/session/Util.h"

namespace school {

PersonRecord PersonRecord::fromData(const foundation::Value& data) {
    const foundation::Value& info = data["info"];
    PersonRecord record;
    record.icon = info["icon"].stringValue();
    record.xm = info["xm"].stringValue();
    record.xbm = Util::xbmText(info["xbm"]);
    record.nick = info["nick"].stringValue();
    record.utype = data["utype"].integerValue();
    record.relation = info["relation"].integerValue();
    record.sjhm = info["sjhm"].stringValue();
    record.js = info["js"];
    return record;
}

std::string PersonRecord::identityText(std::int64_t utype) {
    if (utype & 1) return "家长";
    if (utype & 2) return "教师";
    if (utype & 4) return "学生";
    return {};
}

} // namespace school

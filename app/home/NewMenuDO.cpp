/*
 * Builds a notice from a dictionary, eleven keys through takeJsonField; NoticeTables::select feeds
 * it stored rows too, renaming their msgid column to "id".
 */
#include "home/NewMenuDO.h"

#include "home/RecordField.h"

namespace school {

NewMenuDO NewMenuDO::initWithDict(const foundation::Value& dict) {
    NewMenuDO notice;
    notice.ID = takeJsonField(dict, "id");
    notice.category = takeJsonField(dict, "category");
    notice.icon = takeJsonField(dict, "icon");
    notice.deleteAfterOpen = takeJsonField(dict, "deleteAfterOpen");
    notice.operationType = takeJsonField(dict, "operationType");
    notice.time = takeJsonField(dict, "time");
    notice.title = takeJsonField(dict, "title");
    notice.subTitle = takeJsonField(dict, "subTitle");
    notice.msg = takeJsonField(dict, "msg");
    notice.relateType = takeJsonField(dict, "relateType");
    notice.relateId = takeJsonField(dict, "relateId");
    return notice;
}

} // namespace school

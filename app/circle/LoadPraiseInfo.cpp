/*
 * Builds a LoadPraiseInfo from a cache row dictionary, copying postId, rateCnt, uid, xm and nick
 * as text and "list" as the raw value.
 */
#include "circle/LoadPraiseInfo.h"

namespace school {

LoadPraiseInfo LoadPraiseInfo::initWithDict(const foundation::Value& dict) {
    LoadPraiseInfo praiser;
    praiser.postId = dict["postId"].stringValue();
    praiser.rateCnt = dict["rateCnt"].stringValue();
    praiser.listArr = dict["list"];
    praiser.uid = dict["uid"].stringValue();
    praiser.xm = dict["xm"].stringValue();
    praiser.nick = dict["nick"].stringValue();
    return praiser;
}

} // namespace school

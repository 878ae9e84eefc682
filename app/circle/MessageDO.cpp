/*
 * Builds a MessageDO from a cache row dictionary. Each text key is copied with stringValue, and
 * every item of "files" is appended to postFiles in order. isSuccess is set only when the row has
 * that key, so a row without it stays distinguishable.
 */
#include "circle/MessageDO.h"

namespace school {

MessageDO MessageDO::initWithDict(const foundation::Value& dict) {
    MessageDO record;
    record.postId = dict["postId"].stringValue();
    record.posterUid = dict["uid"].stringValue();
    record.posterFullName = dict["xm"].stringValue();
    record.posterNick = dict["nick"].stringValue();
    record.posterIcon = dict["icon"].stringValue();
    record.posterCoverImg = dict["coverImg"].stringValue();
    record.postRange = dict["range"].stringValue();
    record.postContent = dict["content"].stringValue();
    for (const auto& file : dict["files"].items())
        record.postFiles.push_back(file.stringValue());
    record.postTime = dict["sendTime"].stringValue();
    if (dict.contains("isSuccess")) record.isSuccess = dict["isSuccess"].stringValue();
    return record;
}

} // namespace school

/*
 * Fills a message from a stored or received dictionary. The whole dictionary is kept and each
 * field is read from its key; "type" feeds messageType, and msgType stays a raw value.
 */
#include "chat/ChartMessage.h"

namespace school {

void ChartMessage::setDict(const foundation::Value& dict) {
    m_dict = dict;
    icon = dict["icon"].stringValue();
    time = dict["time"].stringValue();
    content = dict["content"].stringValue();
    messageType = dict["type"].intValue();
    msgUid = dict["uid"].stringValue();
    xm = dict["xm"].stringValue();
    showTime = dict["showTime"].stringValue();
    msgType = dict["msgType"];
    msgId = dict["msgid"].stringValue();
    destType = dict["destType"].stringValue();
}

} // namespace school

/*
 * Arms one 15-second count per message id. When a count runs out, sending() writes the failure log
 * line and posts the failure notification with the id as its object.
 */
#include "chat/ChartSendTimeouts.h"

#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

namespace school {

void ChartSendTimeouts::arm(const std::string& msgId) {
    m_pending.arm(msgId, core::seconds(kTimeoutSeconds), [msgId] { sending(msgId); });
}

void ChartSendTimeouts::sending(const std::string& msgId) {
    core::Log::line(foundation::format("聊天消息发送失败 - %@", msgId));
    foundation::NotificationCenter::defaultCenter().post(kSendFailureNotification, foundation::Value(msgId));
}

} // namespace school

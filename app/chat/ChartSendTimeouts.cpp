#include "chat/ChartSendTimeouts.h"

#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

namespace school {

ChartSendTimeouts::~ChartSendTimeouts() {
    cancelAll();
}

void ChartSendTimeouts::arm(const std::string& msgId) {
    if (isPending(msgId)) return;
    std::weak_ptr<ChartSendTimeouts*> weak = m_self;
    m_pending[msgId] = core::RunLoop::current().after(core::seconds(kTimeoutSeconds), [weak, msgId] {
        if (auto self = weak.lock()) (*self)->sending(msgId);
    });
}

void ChartSendTimeouts::cancel(const std::string& msgId) {
    auto it = m_pending.find(msgId);
    if (it == m_pending.end()) return;
    it->second.cancel();
    m_pending.erase(it);
}

void ChartSendTimeouts::cancelAll() {
    for (auto& [id, handle] : m_pending)
        handle.cancel();
    m_pending.clear();
}

bool ChartSendTimeouts::isPending(const std::string& msgId) const {
    return m_pending.count(msgId) != 0;
}

void ChartSendTimeouts::sending(const std::string& msgId) {
    m_pending.erase(msgId);
    core::Log::line(foundation::format("聊天消息发送失败 - %@", msgId));
    foundation::NotificationCenter::defaultCenter().post(kSendFailureNotification, foundation::Value(msgId));
}

} // namespace school

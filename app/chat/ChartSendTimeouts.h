#pragma once

#include "platform/core/KeyedTimeouts.h"

#include <cstddef>
#include <string>

namespace school {

// The send time-outs of own messages, one per message, keyed by its temporary message id.
// Kept apart from the cells: a table hands its cells from row to row, and a time-out held
// by a cell would be dropped with the row it left (the message then waits for ever) or
// carried to the next row's message. The conversation window owns one of these: it starts
// the count when it first shows a message as sending and stops it when the answer comes.
//
// When 15.0 s pass without an answer, the log line "聊天消息发送失败 - <id>" is written
// and "sendFailure" is posted with the id as its object; the window then marks that
// message failed and its cell shows the resend button. Main thread only; destroying the
// model stops every count.
class ChartSendTimeouts {
public:
    static constexpr double kTimeoutSeconds = 15.0;
    static constexpr const char* kSendFailureNotification = "sendFailure";

    // Starts the count for the message unless one runs for it already: showing the same
    // sending message again (a table reload) keeps counting from its first showing.
    void arm(const std::string& msgId);
    // The answer came, or the message left the sending state otherwise: no failure follows.
    void cancel(const std::string& msgId) { m_pending.cancel(msgId); }
    void cancelAll() { m_pending.cancelAll(); }
    bool isPending(const std::string& msgId) const { return m_pending.isPending(msgId); }
    std::size_t pendingCount() const { return m_pending.pendingCount(); }

private:
    static void sending(const std::string& msgId);

    core::KeyedTimeouts m_pending;
};

} // namespace school

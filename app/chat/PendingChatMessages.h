#pragma once

#include "chat/chatCacheModel.h"
#include "common/longconn/SocketCodes.h"
#include "common/session/Observe.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace school {

// The messages of this process waiting for their acknowledgements (the list every window
// appends to at each send and resend), and the temporary ids they carry meanwhile.
//
// A temporary id is a negative number below every id the user's Msg table and this list
// hold, so that it repeats neither within a run nor across runs, and an acknowledgement finds
// its one message by id and hash. The list also answers "200SendMsgSuc" for the messages
// whose window has gone: their rows are marked sent (server id, send time, content with its
// emoticon texts), so that the message shows as sent next time and is not sent again.
// Messages of a window still open are left to that window. Main thread only; the
// environment keeps one (shared()).
class PendingChatMessages : public std::enable_shared_from_this<PendingChatMessages> {
public:
    static std::shared_ptr<PendingChatMessages> shared();

    const std::vector<chatCacheModel>& msgIdArr() const { return m_entries; }
    void append(chatCacheModel entry);
    // The oldest entry with that hash sent from that window.
    std::optional<chatCacheModel> firstOf(const std::string& hash, const void* window) const;
    // Removes the entries of that message (a send and its resends share hash and id).
    void remove(const std::string& hash, const std::string& msgId);

    // The next temporary message id, "-" and digits.
    std::string temporaryMessageId();

    // Marks the message's own row sent: the server's id and send time, the content with its
    // emoticon texts, isSuccess "1". Only the row with that temporary id and hash changes.
    static void markRowSent(const chatCacheModel& entry, const ChatAcknowledgement& ack,
                            const std::string& content);
    // What the log may show of the list: ids and hashes, never the contents.
    foundation::Value logSummary() const;

private:
    void attach();
    void SendMsgSuc(const SendMessageAnswer& answer);

    std::vector<chatCacheModel> m_entries;
    std::optional<std::int64_t> m_lowestIssued;
    bool m_attached = false;
    Subscription m_sent;
};

} // namespace school

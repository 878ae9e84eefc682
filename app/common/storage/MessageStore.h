#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {
class Database;
}

namespace school {

// Where an own message stands. Its row stores the digit ("0", "1", "2"): a row is written
// as Failed until the service acknowledges it, so that a message of a run that ended before
// the answer shows as failed; the screen shows Sending meanwhile.
enum class SendState { Sending = 0, Sent = 1, Failed = 2 };

// The stored text of a state, "0", "1" or "2".
std::string_view storedText(SendState state);
// The state of a stored text; nothing for any other text.
std::optional<SendState> sendStateOf(std::string_view stored);
std::ostream& operator<<(std::ostream& out, SendState state);

// One Msg row as it is written. The pulled messages keep the server's values as they came
// (the columns' types decide what is stored); they carry no hash.
struct MessageRow {
    foundation::Value msgid;
    foundation::Value uid;
    foundation::Value xm;
    foundation::Value content;
    foundation::Value msgType;
    foundation::Value destId;
    foundation::Value destType;
    foundation::Value showTime;
    SendState state = SendState::Sent;
    foundation::Value sendTime;
    std::optional<std::string> hash;
    // The conversation: the partner, or the group.
    foundation::Value with;
};

// One message of a conversation as its window keeps it until the row is laid out: the Msg
// columns the row shows, as texts ("" for NULL).
struct ConversationMessage {
    std::string msgid, uid, xm, content, msgType, showTime, isSuccess, sendTime, hash;
};

// The newest message of a conversation as the chat list shows it: the columns as stored.
struct ConversationHead {
    foundation::Value content, sendTime, with, destType, msgType, destId, isSuccess;
};

// The chat's tables of the user's database: Msg (the messages), UID (the conversations the
// chat list shows) and UnreadMsg (the unread count of each conversation). Every statement on
// them is here. Without an open database it reads nothing and writes nothing (and says so).
class MessageStore {
public:
    explicit MessageStore(std::shared_ptr<foundation::Database> db);
    // The signed-in user's database.
    static MessageStore current();

    bool isOpen() const { return m_db != nullptr; }

    // --- Msg and UID
    // The row, then its conversation's UID row (with, destType); the first failure.
    core::Status insert(const MessageRow& row);
    // Whether a row has this msgid: one seek in the index by message id.
    bool contains(const foundation::Value& msgid);
    // The largest msgid among the rows of `uid` (the own messages), or of every row.
    std::optional<std::string> newestMsgid(std::optional<std::int64_t> uid);
    // The smallest msgid of the table (0 for none).
    std::int64_t lowestMsgid();
    // max(sendTime) of a conversation: a person's (between `me` and `dest` either way) with
    // destType 0, a group's with 1; only rows in `state` when one is given. Its rows are those
    // stored with the conversation's key (`with`), as every row is stored. Nothing without
    // rows; an error when the table could not be read. The whole value is kept: the caller
    // decides what a non-text time means.
    core::Result<std::optional<foundation::Value>>
    latestSendTime(std::int64_t me, std::int64_t dest, std::int64_t destType,
                   std::optional<SendState> state = std::nullopt);
    // The messages of a conversation (as above), oldest first; rows of one second in their order.
    std::vector<ConversationMessage> conversation(std::int64_t me, std::int64_t dest, std::int64_t destType);
    // The chat list: the newest row of each conversation with a UID row, newest first.
    std::vector<ConversationHead> latestOfEachConversation();
    // Whether a row's destId reads as this number (as `Value::integerValue()` reads the column);
    // false when the table could not be read.
    bool holdsDestId(std::int64_t destId);
    // The acknowledged own message takes the service's id, text and time.
    void markSent(const std::string& temporaryId, const std::string& hash, const foundation::Value& msgid,
                  const std::string& content, const std::string& sendTime);
    // A message sent again gets a new send and show time.
    void restamp(const std::string& msgid, const std::string& sendTime, const std::string& showTime);
    // A conversation's rows and its place in the list go.
    void deleteConversation(std::int64_t with, std::int64_t destType);
    // Only its place in the list goes: its messages stay and come back with the next one.
    void removeFromList(const std::string& with);
    // The rows of groups not in `kept` go; with none kept nothing goes.
    void deleteGroupsExcept(const std::vector<foundation::Value>& kept);
    // Every group's rows go (the user is in no group any more).
    void deleteGroupMessages();

    // --- UnreadMsg
    core::Status writeUnread(const foundation::Value& conversation, const foundation::Value& count);
    // Every row: uid, account.
    std::vector<foundation::Value> unreadRows();

private:
    // The group rows of each destination for which `goes` (an expression of destId, with
    // `values` bound) holds are deleted.
    void deleteGroupRows(const std::string& goes, const std::vector<foundation::Value>& values);

    std::shared_ptr<foundation::Database> m_db;
};

} // namespace school

#pragma once

#include "platform/foundation/Value.h"

#include <cstdint>
#include <string>

namespace school {

// One chat message as a conversation shows it, whichever way it came: read back from the
// Msg table (through setDict), received while the window is open, or just sent from here
// (field by field). A frame that takes the message replaces its emoticon keys by their texts
// in `content`, once and for good.
class ChartMessage {
public:
    // 1 my own message (right side), 0 the other side's; any other value lays out as 0.
    std::int32_t messageType = 0;
    // File-server key of the sender's head picture (other side only).
    std::string icon;
    // Send time of a message read back from the Msg table; nothing draws it.
    std::string time;
    // The text, or the file-server key of a picture or voice file (the local recording
    // stamp for an own voice message before its acknowledgement).
    std::string content;
    std::string msgUid;
    // The sender's full name, shown above the bubble in groups.
    std::string xm;
    // The time text shown above the message, "" for none.
    std::string showTime;
    // The message id; the temporary one while an own message waits for its acknowledgement.
    std::string msgId;
    // "0" text, "1" picture, "2" voice; a number of the same digits counts alike.
    foundation::Value msgType;
    // "0" a person, "1" a group.
    std::string destType;

    const foundation::Value& dict() const { return m_dict; }
    // Keeps the dictionary and fills every field from it; a missing key empties its field.
    void setDict(const foundation::Value& dict);

private:
    foundation::Value m_dict;
};

} // namespace school

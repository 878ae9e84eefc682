#pragma once

#include "common/session/Notifications.h"
#include "common/session/Observe.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace school {

// The inbound envelopes of the long connection, one type per message code, as the HTTP
// requests have one per endpoint. socketDelegate posts each envelope as the object of its
// code's notification; a subscriber takes the code's reading of it through observeCode().
// A reading never fails: fields that are missing or odd read as nothing, as they always have.

// The "err" an envelope may carry whatever its code. Answers succeed with -1, pushes with 0.
struct SocketErr {
    static constexpr int kAnswered = -1;
    static constexpr int kPushed = 0;
    static constexpr int kNoRight = 1;
    static constexpr int kNoUser = 2;
    static constexpr int kNoFile = 3;
    // The session has ended (another log-in took it): this outranks the message code.
    static constexpr int kSessionEnded = 30;
    static constexpr int kBadPacket = 90;
    static constexpr int kServiceFailure = 99;

    bool present = false; // absent or null reads as not present, value 0
    int value = 0;

    bool endsSession() const { return present && value == kSessionEnded; }
    static SocketErr read(const foundation::Value& envelope);
};

// The send acknowledgement of a chat message (the deciphered "data" of a 200 answer).
struct ChatAcknowledgement {
    std::string hash;
    foundation::Value msgId; // the server's id
    std::string sendTime;
};

// 200: the answer to a sent chat message.
struct SendMessageAnswer {
    static constexpr int kCode = 200;
    static constexpr const char* kNotification = Notifications::kSendMsgSuc;

    int err = 0;
    // On -1, when "data" deciphers (password key) into an object with a text "hash".
    std::optional<ChatAcknowledgement> acknowledgement;

    static SendMessageAnswer read(const foundation::Value& envelope);
};

// 201: one page of the unread pull.
struct UnreadPageAnswer {
    static constexpr int kCode = 201;
    static constexpr const char* kNotification = Notifications::kGetUnreadMsgSuc;

    struct Page {
        foundation::Value destType; // as it came: absent on a page of the friend pass
        foundation::Value list;
    };
    int err = 0;
    // On -1, when "data" deciphers into an object; nothing for a page that cannot be read.
    std::optional<Page> page;

    static UnreadPageAnswer read(const foundation::Value& envelope);
};

// 202: the answer to the acknowledgement of a pulled page.
struct AcknowledgedAnswer {
    static constexpr int kCode = 202;
    static constexpr const char* kNotification = Notifications::kDidReceiveUnreadMsgSuc;

    int err = 0;
    // On -1, the deciphered "data" when there is any.
    std::optional<std::string> text;

    static AcknowledgedAnswer read(const foundation::Value& envelope);
};

// 604, 605 and 606: pushes of the service, applied on "err" 0.
struct SocketPush {
    int err = 0;
    // On 0, when "data" deciphers to a text: its JSON, nothing (nil) when it does not parse.
    std::optional<foundation::Value> payload;

    static SocketPush readPush(const foundation::Value& envelope);
};

// 604: new notices.
struct NoticePush : SocketPush {
    static constexpr int kCode = 604;
    static constexpr const char* kNotification = Notifications::kGetPushDataSuc;
    static NoticePush read(const foundation::Value& envelope) { return {readPush(envelope)}; }
};

// 605: news of the circle feed.
struct CirclePush : SocketPush {
    static constexpr int kCode = 605;
    static constexpr const char* kNotification = Notifications::kGetBlogDataSucs;
    static CirclePush read(const foundation::Value& envelope) { return {readPush(envelope)}; }
};

// 606: recalled notices and posts.
struct RecallPush : SocketPush {
    static constexpr int kCode = 606;
    static constexpr const char* kNotification = Notifications::kDataRecall;
    static RecallPush read(const foundation::Value& envelope) { return {readPush(envelope)}; }
};

// 444: the answer to the connection's authentication.
struct AuthenticationAnswer {
    static constexpr int kCode = 444;
    static constexpr const char* kNotification = Notifications::kAuthentication;

    int err = 0; // -1 authenticated, 0 nothing to do, anything else a new log-in

    static AuthenticationAnswer read(const foundation::Value& envelope);
};

// The codes that carry nothing their subscribers read: the code alone is the message.
template <int Code, const char* Name> struct SignalCode {
    static constexpr int kCode = Code;
    static constexpr const char* kNotification = Name;
    static SignalCode read(const foundation::Value&) { return {}; }
};
// 304: the session's log-in over the connection succeeded.
using SessionLoginAnswer = SignalCode<304, Notifications::kSsidLoginSuc>;
// 306: the account logged in on another device.
using LoginElsewhere = SignalCode<306, Notifications::kLoginedSomewhere>;
// 445: the service asks for a new connection.
using ReconnectOrder = SignalCode<445, Notifications::kReconnectSocket>;
// 990: the service took the connection back up; handled by socketDelegate itself.
using ConnectedAgain = SignalCode<990, nullptr>;

// The notification of an inbound code; nothing for 990 and for codes nobody listens to.
const char* notificationForSocketCode(int code);

// Calls target's method with the code's reading of each envelope posted for it, while both
// the target (held weakly) and the returned subscription live.
template <class Code, class T>
[[nodiscard]] Subscription observeCode(std::type_identity_t<std::weak_ptr<T>> target,
                                       void (T::*method)(const Code&)) {
    return subscribe(Code::kNotification, [target, method](const foundation::Notification& note) {
        if (auto t = target.lock()) ((*t).*method)(Code::read(note.object));
    });
}

} // namespace school

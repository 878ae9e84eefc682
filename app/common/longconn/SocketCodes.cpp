/*
 * Reads inbound long-connection envelopes into one typed answer per code, and maps each code to
 * its notification name. Each reading takes "err" first. It deciphers "data" with the password key
 * only when err holds the success value for its kind, so a failed answer keeps just its err. A
 * payload that is readable but odd leaves the optional empty.
 */
#include "common/longconn/SocketCodes.h"

#include "common/longconn/EncryptManager.h"
#include "platform/foundation/Json.h"

namespace school {

using foundation::Value;

namespace {

// The password-keyed "data" of an envelope, deciphered; nothing when it is no text or does
// not decipher.
std::optional<std::string> socketCodesDecipheredData(const Value& envelope) {
    const Value& data = envelope["data"];
    if (!data.isText()) return std::nullopt;
    return EncryptManager::decodeDataWithPwd(data.text());
}

std::optional<Value> socketCodesParsed(const std::string& text) {
    auto parsed = foundation::json::parse(text);
    if (!parsed) return std::nullopt;
    return std::move(parsed).value();
}

// The envelopes whose code has a notification, in one list.
template <class... Codes> const char* socketCodesNotification(int code) {
    const char* name = nullptr;
    (void)((code == Codes::kCode ? (name = Codes::kNotification, true) : false) || ...);
    return name;
}

} // namespace

SocketErr SocketErr::read(const Value& envelope) {
    const Value& err = envelope["err"];
    // Presence is whether "err" is non-nil, so endsSession needs an actual 30, not a missing
    // field.
    return {!err.isNil(), err.intValue()};
}

SendMessageAnswer SendMessageAnswer::read(const Value& envelope) {
    SendMessageAnswer answer;
    answer.err = envelope["err"].intValue();
    if (answer.err != SocketErr::kAnswered) return answer;
    const auto text = socketCodesDecipheredData(envelope);
    const auto ack = text ? socketCodesParsed(*text) : std::nullopt;
    // An acknowledgement needs the deciphered text to parse as an object with a text "hash". msgId
    // is kept as whatever value came, and sendTime in string form.
    if (!ack || !ack->isDictionary() || !(*ack)["hash"].isText()) return answer;
    answer.acknowledgement =
        ChatAcknowledgement{(*ack)["hash"].text(), (*ack)["msgId"], (*ack)["sendTime"].stringValue()};
    return answer;
}

UnreadPageAnswer UnreadPageAnswer::read(const Value& envelope) {
    UnreadPageAnswer answer;
    answer.err = envelope["err"].intValue();
    if (answer.err != SocketErr::kAnswered) return answer;
    const auto text = socketCodesDecipheredData(envelope);
    if (!text || text->empty()) return answer;
    auto page = socketCodesParsed(*text);
    if (!page || !page->isDictionary()) return answer;
    answer.page = Page{(*page)["destType"], (*page)["list"]};
    return answer;
}

AcknowledgedAnswer AcknowledgedAnswer::read(const Value& envelope) {
    AcknowledgedAnswer answer;
    answer.err = envelope["err"].intValue();
    if (answer.err != SocketErr::kAnswered) return answer;
    answer.text = socketCodesDecipheredData(envelope);
    // Empty deciphered text reads as no text, as in the page and push readings.
    if (answer.text && answer.text->empty()) answer.text.reset();
    return answer;
}

SocketPush SocketPush::readPush(const Value& envelope) {
    SocketPush push;
    push.err = envelope["err"].intValue();
    if (push.err != SocketErr::kPushed) return push;
    const auto text = socketCodesDecipheredData(envelope);
    if (!text || text->empty()) return push;
    // Text that deciphers but does not parse still sets payload, to a nil Value, so subscribers
    // can tell it apart from missing data.
    push.payload = socketCodesParsed(*text).value_or(Value());
    return push;
}

AuthenticationAnswer AuthenticationAnswer::read(const Value& envelope) {
    return {envelope["err"].intValue()};
}

const char* notificationForSocketCode(int code) {
    return socketCodesNotification<SendMessageAnswer, UnreadPageAnswer, AcknowledgedAnswer,
                                   SessionLoginAnswer, LoginElsewhere, AuthenticationAnswer, ReconnectOrder,
                                   NoticePush, CirclePush, RecallPush>(code);
}

} // namespace school

/*
 * Implements the shared socket's delegate: didReadData cuts the byte stream at each 0x00 into
 * frames for ProcessDataPackage. ProcessDataPackage deciphers a frame, parses it as a JSON object,
 * stores its "data" and "err" on the current user's connection record and posts it under its
 * code's notification. The connect and disconnect callbacks clear the framing buffer and the
 * undecodable-run count and set the online flag; con() arms another read after a connect or a
 * ConnectedAgain envelope. A one-shot timer armed by awaitAuthentication drops the connection
 * unless an authentication answer comes first, and is cancelled on that answer, on disconnect and
 * on destruction.
 */
#include "common/longconn/socketDelegate.h"

#include "common/longconn/EncryptManager.h"
#include "common/longconn/SocketCodes.h"
#include "common/longconn/SocketShared.h"
#include "common/session/AppConfig.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace school {

using foundation::format;

namespace {

// Posts a notice with no payload, used for the connected and relogin notices.
void postSocketNotice(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name);
}

} // namespace

void socketDelegate::didReadData(net::SocketClient& socket, const foundation::Data& data, long) {
    // The read is re-armed before the block is scanned, so the next block is asked for whatever
    // this one holds.
    socket.readData(net::SocketClient::kNoTimeout, 0);
    // Example: the block "ab\0c" hands "ab" with length 2 to ProcessDataPackage, then leaves 'c'
    // in the buffer with m_count 1 for the next block.
    for (const std::uint8_t byte : data) {
        if (byte == 0x00) {
            // The frame goes without its 0x00; two 0x00 in a row hand over length 0, which
            // ProcessDataPackage drops. Zeroing afterwards leaves no old bytes past m_count.
            ProcessDataPackage(m_buffer.data(), static_cast<std::int32_t>(m_count));
            std::fill(m_buffer.begin(), m_buffer.end(), 0);
            m_count = 0;
        } else if (m_count < kBufferSize) {
            m_buffer[m_count++] = byte;
        } else {
            // Overflow: what was gathered is lost, and so is this byte.
            m_count = 0;
        }
    }
}

void socketDelegate::ProcessDataPackage(const std::uint8_t* bytes, std::int32_t length) {
    // Frames shorter than two bytes are dropped without a log line.
    if (!bytes || length < 2) return;
    const foundation::Data frame(bytes, bytes + length);

    const auto text = EncryptManager::decodeData(frame);
    // A frame that does not decipher counts toward the undecodable run too, so only the first of
    // such a run is logged.
    if (!text || text->empty()) {
        if (startsUndecodableRun()) core::Log::line("socketDelagate--decJsonData是空的");
        return;
    }
    auto parsed = foundation::json::parse(*text);
    // True only when parsing succeeded and the top level is an object; a parsed array or number
    // counts as undecodable.
    const bool isEnvelope = parsed && parsed->isDictionary();
    // A peer sending garbage would otherwise write lines for every frame: only the first of
    // a run is logged, the run's length when it ends.
    if (isEnvelope)
        endUndecodableRun();
    else if (!startsUndecodableRun())
        return;
    // Every frame passes here: its line is built only when a sink takes it.
    if (core::Log::enabled()) core::Log::line(format("socketDelagate--decJsonData = %@", *text));
    // Reached only by the first bad frame of a run, since later ones returned above, so each error
    // is logged once per run.
    if (!parsed) {
        core::Log::line(format("ProcessDataPackage Error: %@", parsed.error().message));
        return;
    }
    if (!isEnvelope) {
        core::Log::line(format("ProcessDataPackage Error: %@", "the envelope is not a JSON object"));
        return;
    }
    // The parsed value is moved out so it can later be posted without a copy.
    foundation::Value envelope = std::move(parsed).value();

    const int code = envelope["code"].intValue();
    // Whatever it says, the authentication has been answered.
    if (code == AuthenticationAnswer::kCode) stopWaitingForAuthentication();

    // An ended session outranks the message code; the last answer stays as it was.
    if (SocketErr::read(envelope).endsSession()) {
        // Returns before the session record is written, so its receiveData and err keep the
        // previous envelope's values.
        postSocketNotice(Notifications::kRelogin);
        return;
    }

    // The session record holds only the last envelope that got this far: each one overwrites data
    // and err.
    auto user = Util::getCurrentUserInfo();
    user->connection().receiveData = envelope["data"];
    user->connection().err = envelope["err"];

    if (core::Log::enabled()) {
        core::Log::line(format("socketDelagate--Delegate收到的解密数据包：%@", envelope));
        core::Log::line(
            format("socketDelagate--Delegate[re objectForKey:@\"err\"]错误码：%@", user->connection().err));
        core::Log::line(format("socketDelagate--\nDelegate接收完成：%@\n处理后的数据信息[re "
                               "objectForKey:@\"data\"]=receiveData：%@",
                               *text, user->connection().receiveData));
        core::Log::line(format("socketDelagate--Delegate回应，发送NSNotification代码:%@", envelope["code"]));
    }

    // A ConnectedAgain envelope is posted as the connected notice through con(), not under its own
    // code's notification; con() also arms another read on top of the one armed in didReadData.
    if (code == ConnectedAgain::kCode) {
        con();
        return;
    }
    // The subscribers read the envelope through their code's type (SocketCodes.h).
    if (const char* name = notificationForSocketCode(code))
        foundation::NotificationCenter::defaultCenter().post(name, std::move(envelope));
}

// Post-increment: true only when the count was 0; the third bad frame in a row returns false and
// leaves the count at 3.
bool socketDelegate::startsUndecodableRun() {
    return m_undecodableRun++ == 0;
}

void socketDelegate::endUndecodableRun() {
    // A run of one was already logged at its start, so only longer runs log their length.
    if (m_undecodableRun > 1)
        core::Log::line(format("socketDelagate--%llu undecodable frames in a row",
                               static_cast<unsigned long long>(m_undecodableRun)));
    m_undecodableRun = 0;
}

void socketDelegate::resetFraming() {
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    m_count = 0;
    endUndecodableRun();
}

void socketDelegate::didConnectToHost(net::SocketClient&, const std::string& host, int port) {
    resetFraming();
    core::Log::line(format("socketDelagate--已连接主机:%@:%i", host, port));
    // Pi is set before con() posts the connected notice.
    Util::getCurrentUserInfo()->connection().Pi = AppConfig::current().socketPassPhrase;
    con();
}

void socketDelegate::con() {
    Util::getCurrentUserInfo()->connection().isOnline = true;
    SocketShared::sharedSocket()->readData(net::SocketClient::kNoTimeout, 0);
    postSocketNotice(Notifications::kDidConnectToHost);
}

void socketDelegate::didDisconnect(net::SocketClient& socket, const std::optional<core::Error>&) {
    core::Log::line("SocketDelegate onSocketDidDisconnect");
    // Stopping the wait here keeps a pending timer from firing after this connection is gone.
    stopWaitingForAuthentication();
    resetFraming();
    Util::getCurrentUserInfo()->connection().isOnline = false;
    socket.disconnect();
}

void socketDelegate::didWriteData(net::SocketClient&, long tag) {
    if (core::Log::enabled()) core::Log::line(format("socketDelagate--已发送信息tag：%li", tag));
}

void socketDelegate::awaitAuthentication() {
    // Any earlier wait is cancelled first, so only one timer exists and a second call restarts the
    // full wait; the timer does not repeat and is tied to this delegate through weak_from_this.
    stopWaitingForAuthentication();
    m_authenticationWait = core::Timer::scheduled(core::seconds(kAuthenticationWait), false, weak_from_this(),
                                                  [this](core::Timer&) { authenticationUnanswered(); });
}

void socketDelegate::stopWaitingForAuthentication() {
    // Invalidated before release, so the timer cannot fire even if another holder keeps it alive.
    if (m_authenticationWait) m_authenticationWait->invalidate();
    m_authenticationWait.reset();
}

void socketDelegate::authenticationUnanswered() {
    // The fired timer is released first, so awaitsAuthentication reports false from here on.
    m_authenticationWait.reset();
    // Heartbeats alone would keep such a connection "online" for ever, without messages.
    core::Log::line("socketDelagate--the authentication got no answer, the connection is dropped");
    SocketShared::sharedSocket()->disconnect();
    Util::getCurrentUserInfo()->connection().isOnline = false;
}

socketDelegate::~socketDelegate() {
    // Cancels a pending wait, so its callback cannot run against a destroyed delegate.
    stopWaitingForAuthentication();
}

} // namespace school

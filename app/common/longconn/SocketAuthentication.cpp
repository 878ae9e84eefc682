/*
 * Builds the code-444 authentication envelope and sends it on the shared socket, enciphered
 * through Util::encDataWithDic. Sending writes the frame, then arms a read under the same tag,
 * then tells the socket delegate to wait for the answer.
 */
#include "common/longconn/SocketAuthentication.h"

#include "common/longconn/SocketShared.h"
#include "common/longconn/socketDelegate.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"

namespace school {

using foundation::Value;

Value SocketAuthentication::message(const std::string& ssid) {
    return Value::object({
        {"code", 444},
        {"ssid", ssid},
        {"data", Value::object({{"system", Value::object({{"type", "iphone"}, {"version", 3}})}})},
    });
}

bool SocketAuthentication::send() {
    auto user = Util::getCurrentUserInfo();
    if (user->ssid().empty()) return false;
    auto socket = SocketShared::sharedSocket();
    const foundation::Data frame = Util::encDataWithDic(message(user->ssid()));
    socket->writeData(frame, net::SocketClient::kNoTimeout, kTag);
    // Never the frame itself: with the configuration's pass phrase it gives the session id.
    core::Log::line(foundation::format("===发送socket认证===<code %d, %lu bytes>", static_cast<int>(kTag),
                                       static_cast<unsigned long>(frame.size())));
    socket->readData(net::SocketClient::kNoTimeout, kTag);
    // The delegate is told only when it is a socketDelegate. With any other delegate the frame
    // still goes out and true is returned.
    if (auto delegate = std::dynamic_pointer_cast<socketDelegate>(SocketShared::delegate()))
        delegate->awaitAuthentication();
    return true;
}

} // namespace school

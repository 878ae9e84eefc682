#pragma once

#include "common/session/AppConfig.h"
#include "common/session/Util.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"
#include "platform/net/AsioSocketClient.h"
#include "tests/support/io_wait.h"

#include <memory>
#include <string>

using namespace school;

// Another device: a bare connection to the long-connection server that authenticates with its
// own session id (the same account as the client's, or another user's), then only listens or
// sends chat messages of its own.
class OtherDevice {
public:
    explicit OtherDevice(core::RunLoop& loop)
        : m_socket(std::make_shared<net::AsioSocketClient>(loop)),
          m_delegate(std::make_shared<net::SocketClientDelegate>()) {
        m_socket->setDelegate(m_delegate);
    }
    ~OtherDevice() { m_socket->disconnect(); }

    // Whether the attempt started; the authentication goes out once the connection opens.
    bool authenticate(const std::string& ssid) {
        if (!m_socket->connectToHost(AppConfig::current().socketHost, AppConfig::current().socketPort,
                                     test_support::kIoWait))
            return false;
        const foundation::Value authentication = foundation::Value::object(
            {{"code", 444},
             {"ssid", ssid},
             {"data", foundation::Value::object(
                          {{"system", foundation::Value::object({{"type", "iphone"}, {"version", 3}})}})}});
        m_socket->writeData(Util::encDataWithDic(authentication), net::SocketClient::kNoTimeout, 444);
        m_socket->readData(net::SocketClient::kNoTimeout, 444);
        m_ssid = ssid;
        return true;
    }

    // A text message to a friend as a chat window sends it (200) after authenticate(); the
    // payload goes under the password key of this device's account, made here from its
    // password digest rather than through the client's session.
    void sendText(std::int64_t destId, const std::string& content, const std::string& passwordDigest,
                  const std::string& hash) {
        const foundation::Value payload = foundation::Value::object(
            {{"destId", destId}, {"destType", 0}, {"content", content}, {"hash", hash}});
        const std::string json = *foundation::json::write(payload);
        const std::string key = crypto::md5Hex(passwordDigest);
        const auto sealed =
            crypto::AES128CBCOperation(crypto::Operation::Encrypt, foundation::Data(json.begin(), json.end()),
                                       key.substr(0, 16), key.substr(16, 16));
        const foundation::Value envelope = foundation::Value::object(
            {{"code", 200},
             {"ssid", m_ssid},
             {"data", foundation::base64::encode(sealed.value_or(foundation::Data{}))}});
        m_socket->writeData(Util::encDataWithDic(envelope), net::SocketClient::kNoTimeout, 200);
        m_socket->readData(net::SocketClient::kNoTimeout, 200);
    }

private:
    std::shared_ptr<net::AsioSocketClient> m_socket;
    std::shared_ptr<net::SocketClientDelegate> m_delegate;
    std::string m_ssid;
};

#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/AsioSocketClient.h"
#include "common/session/AppConfig.h"
#include "common/session/Util.h"

#include <memory>
#include <string>

using namespace school;

// The same account on another device: a bare connection to the long-connection server that
// authenticates with its own session id and then only listens.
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
                                     core::seconds(2)))
            return false;
        const foundation::Value authentication = foundation::Value::object(
            {{"code", 444},
             {"ssid", ssid},
             {"data", foundation::Value::object(
                          {{"system", foundation::Value::object({{"type", "iphone"}, {"version", 3}})}})}});
        m_socket->writeData(Util::encDataWithDic(authentication), net::SocketClient::kNoTimeout, 444);
        m_socket->readData(net::SocketClient::kNoTimeout, 444);
        return true;
    }

private:
    std::shared_ptr<net::AsioSocketClient> m_socket;
    std::shared_ptr<net::SocketClientDelegate> m_delegate;
};

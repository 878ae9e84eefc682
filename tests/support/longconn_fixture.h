#pragma once

#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/testing/FakeSocketClient.h"
#include "tests/support/app_test.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace school;

namespace longconn_test {

// 52 printable characters, as the service's pass phrase is.
inline const std::string kPassPhrase = "Lc7#pQ2!vX9$mR4&tY6*wZ1(nB8)kD3-hF5+gJ0=sA2?eU7@iO4.";

// The far side's view of the wire, written from the frame format alone (not through the
// client's cipher), so that a fault in the client's cipher cannot hide in both.
inline foundation::Data cipher(crypto::Operation op, const foundation::Data& input) {
    const std::string key = crypto::md5Hex(kPassPhrase);
    return crypto::AES128CBCOperation(op, input, key.substr(0, 16), key.substr(16, 16))
        .value_or(foundation::Data{});
}

// An inbound frame: the Base64 text of the enciphered JSON, then 0x00.
inline foundation::Data inboundFrame(const std::string& json) {
    const std::string text = foundation::base64::encode(
        cipher(crypto::Operation::Encrypt, foundation::Data(json.begin(), json.end())));
    foundation::Data frame(text.begin(), text.end());
    frame.push_back(0x00);
    return frame;
}

inline foundation::Data inboundEnvelope(const foundation::Value& envelope) {
    return inboundFrame(*foundation::json::write(envelope));
}

// The envelope inside an outbound frame (marker byte, Base64 text, 0x00); nothing when the
// frame is not one.
inline std::optional<foundation::Value> openOutboundFrame(const foundation::Data& frame) {
    if (frame.size() < 3 || frame.back() != 0x00) return std::nullopt;
    const auto raw = foundation::base64::decode(
        std::string_view(reinterpret_cast<const char*>(frame.data()) + 1, frame.size() - 2));
    if (!raw) return std::nullopt;
    const auto plain = cipher(crypto::Operation::Decrypt, *raw);
    auto parsed = foundation::json::parse(std::string(plain.begin(), plain.end()));
    if (!parsed) return std::nullopt;
    return std::move(parsed).value();
}

inline foundation::Data bytes(std::string_view text) {
    return foundation::Data(text.begin(), text.end());
}

// Every name the long connection posts, in the order posted.
class NotificationLog {
public:
    NotificationLog() {
        for (const char* name :
             {"200SendMsgSuc", "201getUnreadMsgSuc", "202didReceiceUnreadMsgSuc", "ssidLoginSuc",
              "306loginedSomewhere", "444Authentication", "reconnectSocket", "604getPushDataSuc",
              "605getBlogDataSucs", "606dataRecall", "didConnectToHost", "relogin", "againGetBannerPic"})
            foundation::NotificationCenter::defaultCenter().addObserver(
                m_owner, name, [this](const foundation::Notification& n) { names.push_back(n.name); });
    }
    std::size_t count(const std::string& name) const { return std::count(names.begin(), names.end(), name); }
    std::vector<std::string> names;

private:
    std::shared_ptr<int> m_owner = std::make_shared<int>(0);
};

// An environment of its own (a manual-clock loop, a fresh data root and session record, the
// fake socket as the shared socket, the log captured) with the long connection's settings.
class LongConnFixture : public school::test::AppTest {
protected:
    void SetUp() override {
        foundation::Config config;
        config.socketPassPhrase = kPassPhrase;
        config.socketHost = "127.0.0.1";
        config.socketPort = 8007;
        AppConfig::set(config);
        user = Util::getCurrentUserInfo();
        user->connection().Pi = kPassPhrase;
    }

    // A new start of the program: a new session record and socket, the same settings.
    void restartApp() {
        restart();
        user = Util::getCurrentUserInfo();
        user->connection().Pi = kPassPhrase;
    }

    std::shared_ptr<UserData> user;
};

} // namespace longconn_test

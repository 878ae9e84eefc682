#pragma once

// Feeds bytes from outside to the long connection's inbound side: the framing of the
// socket delegate, the frame cipher and the dispatch by message code, with the application
// delegate listening as in the app (445 reconnects and authenticates again, 990 re-arms).
//
// The first byte of an input chooses how the rest reaches the socket:
//   even: raw bytes, in blocks whose sizes come from the input itself;
//   odd:  texts separated by 0x00, each enciphered with the frame key into a proper frame,
//         so that the JSON reading and the dispatch see what a far side could send.

#include "common/environment/AppEnvironment.h"
#include "common/longconn/socketDelegate.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/net/testing/FakeSocketClient.h"
#include "shell/AppDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

using namespace school;

namespace longconn_fuzz {

inline constexpr std::string_view kPassPhrase = "fuzz-pass-phrase-0123456789-abcdefghijklmnopqrstuvwx";

class Harness {
public:
    Harness() {
        m_env.setSocketFactory([this](core::RunLoop& loop) {
            m_fake = std::make_shared<net::FakeSocketClient>(loop);
            return m_fake;
        });
        m_appDelegate = std::make_shared<AppDelegate>();
        m_appDelegate->startLongConnectionServices();
        m_user = Util::getCurrentUserInfo();
        m_user->setSsid("fuzz-session-id");
        m_user->connection().networkStatus = 2;
        m_user->connection().isKeepOnline = true;
        const std::string key = crypto::md5Hex(kPassPhrase);
        m_key = key.substr(0, 16);
        m_iv = key.substr(16, 16);
    }

    void run(const std::uint8_t* data, std::size_t size) {
        // Every input starts from the same state: the last answer cleared, the delegate's
        // buffer empty (each input ends with a 0x00), an open connection.
        m_user->connection().err = {};
        m_user->connection().receiveData = {};
        m_fake->clearWritten();
        m_appDelegate->reconnectSocketService();
        m_fake->acceptConnect();

        if (size > 0) {
            const bool enciphered = data[0] & 1;
            if (enciphered)
                feedFrames(data + 1, size - 1);
            else
                feedBlocks(data + 1, size - 1);
        }
        receive(foundation::Data{0x00});
        m_fake->disconnect();
        m_loop.runUntilIdle();
    }

private:
    void receive(foundation::Data bytes) {
        // A 445 or a failed connect may have left the socket connecting: open it again.
        m_fake->acceptConnect();
        m_fake->receive(bytes);
        m_loop.runUntilIdle();
    }

    void feedBlocks(const std::uint8_t* data, std::size_t size) {
        std::size_t pos = 0;
        while (pos < size) {
            const std::size_t length = std::min<std::size_t>(size - pos, 1 + data[pos] * 64u);
            receive(foundation::Data(data + pos, data + pos + length));
            pos += length;
        }
    }

    void feedFrames(const std::uint8_t* data, std::size_t size) {
        foundation::Data wire;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= size; ++i) {
            if (i < size && data[i] != 0x00) continue;
            const foundation::Data text(data + start, data + i);
            const auto cipher = crypto::AES128CBCOperation(crypto::Operation::Encrypt, text, m_key, m_iv);
            if (cipher) {
                const std::string base64 = foundation::base64::encode(*cipher);
                wire.insert(wire.end(), base64.begin(), base64.end());
                wire.push_back(0x00);
            }
            start = i + 1;
        }
        receive(std::move(wire));
    }

    static AppEnvironment::Options options(const foundation::TemporaryDirectory& dir) {
        AppEnvironment::Options o;
        o.dataRoot = dir.path();
        o.config.socketPassPhrase = std::string(kPassPhrase);
        o.logSink = [](std::string_view) {};
        return o;
    }

    // Declared in the order they are made; the environment ends before its loop.
    core::RunLoop m_loop{std::make_shared<core::ManualClock>()};
    foundation::TemporaryDirectory m_dir;
    AppEnvironment m_env{options(m_dir)};
    std::shared_ptr<net::FakeSocketClient> m_fake;
    std::shared_ptr<AppDelegate> m_appDelegate;
    std::shared_ptr<UserData> m_user;
    std::string m_key;
    std::string m_iv;
};

} // namespace longconn_fuzz

#pragma once

// Feeds bytes from outside to the stand-in's inbound side: the long connection's frame
// reader, frame cipher, envelopes and message handlers over the real store, and the JSON
// routes of its HTTP listeners through the HTTP parser.
//
// The first byte of an input chooses the way in (its value modulo 4):
//   0: raw bytes to the long connection, in blocks whose sizes come from the input itself;
//   1: texts separated by 0x00, each enciphered with the frame key into a proper frame,
//      after an authentication, so that the JSON reading and the dispatch see them;
//   2: texts separated by 0x00, each the payload of a 200, 201 or 202 request (chosen by
//      its first byte) of the authenticated session, enciphered with the session's key;
//   3: raw bytes of HTTP requests to the security, API or file listener (chosen by the
//      second byte), parsed and routed as a connection's would be.

#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "standin/HttpListener.h"
#include "standin/LongConnectionServer.h"
#include "standin/Service.h"
#include "standin/Store.h"
#include "standin/StoreDirectory.h"

#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace standin_fuzz {

inline constexpr const char* kPassPhrase = "fuzz-pass-phrase-0123456789-abcdefghijklmnopqrstuvwx";

class Harness {
public:
    Harness() {
        core::Log::setSink([](std::string_view) {});
        std::string pattern = (std::filesystem::temp_directory_path() / "standin-fuzz-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data()) ? pattern : std::string();
        standin::Settings settings;
        settings.dataDir = m_dir;
        settings.setPortBase(0);
        settings.socketPassPhrase = kPassPhrase;
        settings.adminToken = "fuzz-admin-token-0123456789";
        settings.passwordHashIterations = 1000;
        m_service = std::make_unique<standin::Service>(settings);
        if (!m_service->start()) std::abort();
        auto user = m_service->store().userByAccount("13800000001");
        auto ssid = m_service->store().createSession(user->uid, crypto::md5Hex("teach001"));
        m_ssid = ssid.value();
        // The long connection runs here, on this thread's loop, over the same store.
        standin::LongConnectionOptions options;
        options.port = 0;
        options.passPhrase = kPassPhrase;
        m_server = std::make_unique<standin::LongConnectionServer>(
            m_loop, std::make_shared<standin::StoreDirectory>(m_service->store()), options);
        if (!m_server->start()) std::abort();
        const std::string frameKey = crypto::md5Hex(kPassPhrase);
        m_frameKey = frameKey.substr(0, 16);
        m_frameIv = frameKey.substr(16);
        const std::string payloadKey = crypto::md5Hex(crypto::md5Hex("teach001"));
        m_payloadKey = payloadKey.substr(0, 16);
        m_payloadIv = payloadKey.substr(16);
    }

    ~Harness() {
        m_server.reset();
        m_service.reset();
        std::error_code ec;
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
        core::Log::setSink({});
    }

    void run(const std::uint8_t* data, std::size_t size) {
        if (size == 0) return;
        const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
        switch (data[0] % 4) {
        case 0:
            overSocket(blocks(rest));
            break;
        case 1:
            overSocket(authentication() +
                       frames(rest, [this](std::string_view text) { return frame(text); }));
            break;
        case 2:
            overSocket(authentication() +
                       frames(rest, [this](std::string_view text) { return request(text); }));
            break;
        default:
            overHttp(rest);
            break;
        }
    }

private:
    // Sends the bytes on a fresh connection and lets the server answer all it will.
    void overSocket(const std::string& bytes) {
        asio::ip::tcp::socket socket(m_loop.io());
        std::error_code ec;
        socket.connect({asio::ip::make_address("127.0.0.1"), m_server->port()}, ec);
        if (ec) return;
        asio::write(socket, asio::buffer(bytes), ec);
        socket.shutdown(asio::socket_base::shutdown_send, ec);
        socket.non_blocking(true, ec);
        char sink[65536];
        for (int round = 0; round < 64; ++round) {
            m_loop.runUntilIdle();
            std::error_code readEc;
            const std::size_t n = socket.read_some(asio::buffer(sink), readEc);
            if (readEc && readEc != asio::error::would_block) break;
            if (n == 0 && m_loop.runUntilIdle() == 0) break;
        }
        socket.close(ec);
        m_loop.runUntilIdle();
    }

    void overHttp(std::string_view bytes) {
        if (bytes.empty()) return;
        standin::HttpListener* listeners[] = {&m_service->securityListener(), &m_service->httpListener(),
                                              &m_service->fileListener()};
        listeners[static_cast<unsigned char>(bytes[0]) % 3]->answerRaw(bytes.substr(1));
    }

    static std::string blocks(std::string_view data) {
        // The server reads whatever arrives; the sizes only shape where frames are split.
        return std::string(data);
    }

    template <class F> static std::string frames(std::string_view data, F make) {
        std::string wire;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= data.size(); ++i) {
            if (i < data.size() && data[i] != '\0') continue;
            wire += make(data.substr(start, i - start));
            start = i + 1;
        }
        return wire;
    }

    static std::string seal(std::string_view text, const std::string& key, const std::string& iv) {
        const foundation::Data plain(text.begin(), text.end());
        auto cipher = crypto::AES128CBCOperation(crypto::Operation::Encrypt, plain, key, iv);
        return cipher ? foundation::base64::encode(*cipher) : std::string();
    }

    std::string frame(std::string_view text) const {
        return '\xF0' + seal(text, m_frameKey, m_frameIv) + '\0';
    }

    std::string authentication() const {
        const auto env = foundation::Value::object({{"code", 444}, {"ssid", m_ssid}});
        return '\xFF' + seal(foundation::json::write(env).value(), m_frameKey, m_frameIv) + '\0';
    }

    std::string request(std::string_view text) const {
        const int codes[] = {200, 201, 202};
        const int code = codes[text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 3];
        const auto env = foundation::Value::object(
            {{"code", code}, {"ssid", m_ssid}, {"data", seal(text, m_payloadKey, m_payloadIv)}});
        return frame(foundation::json::write(env).value());
    }

    std::string m_dir;
    std::unique_ptr<standin::Service> m_service;
    core::RunLoop m_loop;
    std::unique_ptr<standin::LongConnectionServer> m_server;
    std::string m_ssid;
    std::string m_frameKey;
    std::string m_frameIv;
    std::string m_payloadKey;
    std::string m_payloadIv;
};

} // namespace standin_fuzz

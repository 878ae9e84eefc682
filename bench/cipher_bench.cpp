// The long connection's cipher on a chat-sized message, each beside its floor: the same
// bytes through OpenSSL alone (the cipher fetched once, one context reused, the key already
// made), OpenSSL's Base64 and the frame's marker and end byte.
//
// - frame encipher / decipher: the envelope's text under the frame key, as a frame;
// - payload encipher / decipher: the inner "data" under the password key, as Base64;
// - send path: a chat message from its values to the frame (pretty JSON of the payload, its
//   cipher, the envelope around it, pretty JSON, its cipher, the frame) beside raw JSON
//   (nlohmann's compact form) + AES + Base64 + framing of the same values.
//
// No log sink takes lines here, as in a program whose log goes nowhere.
#include "Suite.h"
#include "common/environment/AppEnvironment.h"
#include "common/longconn/EncryptManager.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Json.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <string>

using namespace school;

namespace {

using foundation::Data;
using foundation::Value;

constexpr const char* kContent = "今天下午三点在学校操场举行秋季运动会，请各位家长带好孩子的运动服和水杯。"
                                 "Class 3-2 的同学在东门集合，如有问题请联系班主任。[微笑]";
constexpr const char* kHash = "9b1c3f0e2a7d4c6b8e5f1a2d3c4b5a69";
constexpr const char* kSsid = "5b0e7c1d9a2f44e1b3c5d7e9f0a1b2c3";

// The session the cipher reads its keys from, and the texts of one message.
struct Fixture {
    core::Log::Scope quiet{core::Log::discard()};
    AppEnvironment env;
    Value payload;
    std::string payloadText;
    std::string envelopeText;
    Data payloadBase64; // as it comes in "data"
    Data frameBase64;   // an inbound frame's text
    std::string frameKey, passwordKey;

    Fixture() {
        auto user = Util::getCurrentUserInfo();
        user->connection().Pi = "Tz8#kQ2!vLw9@pXr4$Nc7^Hd1&Jm6*Ys3(Bg5)Fq0-Wa+Ue=Ro_I";
        user->setPassword("secret123");
        user->setSsid(kSsid);
        payload =
            Value::object({{"destId", "1002"}, {"destType", 1}, {"content", kContent}, {"hash", kHash}});
        payloadText = *foundation::json::write(payload, foundation::json::Style::Pretty);
        payloadBase64 = EncryptManager::encodeDataWithPwd(payloadText);
        const Value envelope = Value::object({
            {"code", 200},
            {"ssid", kSsid},
            {"data", std::string(payloadBase64.begin(), payloadBase64.end())},
        });
        envelopeText = *foundation::json::write(envelope, foundation::json::Style::Pretty);
        const Data frame = EncryptManager::encodeData(envelopeText);
        frameBase64.assign(frame.begin() + 1, frame.end() - 1);
        frameKey = crypto::md5Hex(user->connection().Pi);
        passwordKey = crypto::md5Hex(user->password()); // the session keeps the digest
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// AES-128-CBC with PKCS#7 and Base64 straight on OpenSSL: the cipher fetched once, one
// context, the key and vector ready.
class RawCipher {
public:
    RawCipher() : m_cipher(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr)), m_ctx(EVP_CIPHER_CTX_new()) {}
    ~RawCipher() {
        EVP_CIPHER_CTX_free(m_ctx);
        EVP_CIPHER_free(m_cipher);
    }

    // Base64 of the cipher text, with `before` and `after` bytes around it.
    Data encipherToBase64(std::string_view text, const std::string& key, std::size_t before,
                          std::size_t after) {
        m_buffer.resize(text.size() + 16);
        int n1 = 0, n2 = 0;
        init(key, 1);
        EVP_CipherUpdate(m_ctx, m_buffer.data(), &n1, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<int>(text.size()));
        EVP_CipherFinal_ex(m_ctx, m_buffer.data() + n1, &n2);
        const int size = n1 + n2;
        const auto encoded = static_cast<std::size_t>((size + 2) / 3 * 4);
        // EVP_EncodeBlock ends its text with a NUL: one byte more, cut again when unused.
        Data out(before + encoded + std::max<std::size_t>(after, 1));
        EVP_EncodeBlock(out.data() + before, m_buffer.data(), size);
        out.resize(before + encoded + after);
        return out;
    }

    std::string decipherBase64(const Data& base64, const std::string& key) {
        m_buffer.resize(base64.size() / 4 * 3);
        int size = EVP_DecodeBlock(m_buffer.data(), base64.data(), static_cast<int>(base64.size()));
        if (size < 0) return {};
        for (auto it = base64.rbegin(); it != base64.rend() && *it == '='; ++it)
            --size;
        std::string out(static_cast<std::size_t>(size) + 16, '\0');
        int n1 = 0, n2 = 0;
        init(key, 0);
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        EVP_CipherUpdate(m_ctx, o, &n1, m_buffer.data(), size);
        EVP_CipherFinal_ex(m_ctx, o + n1, &n2);
        out.resize(static_cast<std::size_t>(n1 + n2));
        return out;
    }

    Data frame(std::string_view text, const std::string& key, std::uint8_t marker) {
        Data out = encipherToBase64(text, key, 1, 1);
        out.front() = marker;
        out.back() = 0x00;
        return out;
    }

private:
    void init(const std::string& key, int encrypt) {
        const auto* k = reinterpret_cast<const unsigned char*>(key.data());
        EVP_CipherInit_ex2(m_ctx, m_cipher, k, k + 16, encrypt, nullptr);
    }

    EVP_CIPHER* m_cipher;
    EVP_CIPHER_CTX* m_ctx;
    Data m_buffer;
};

void frameEncipher(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptManager::encodeData(f.envelopeText));
}

void frameEncipherRaw(benchmark::State& state) {
    const auto& f = fixture();
    RawCipher raw;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.frame(f.envelopeText, f.frameKey, 0xF0));
}

void frameDecipher(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptManager::decodeData(f.frameBase64));
}

void frameDecipherRaw(benchmark::State& state) {
    const auto& f = fixture();
    RawCipher raw;
    if (raw.decipherBase64(f.frameBase64, f.frameKey) != f.envelopeText)
        state.SkipWithError("not the envelope");
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.decipherBase64(f.frameBase64, f.frameKey));
}

void payloadEncipher(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptManager::encodeDataWithPwd(f.payloadText));
}

void payloadEncipherRaw(benchmark::State& state) {
    const auto& f = fixture();
    RawCipher raw;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.encipherToBase64(f.payloadText, f.passwordKey, 0, 0));
}

void payloadDecipher(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptManager::decodeDataWithPwd(f.payloadBase64));
}

void payloadDecipherRaw(benchmark::State& state) {
    const auto& f = fixture();
    RawCipher raw;
    if (raw.decipherBase64(f.payloadBase64, f.passwordKey) != f.payloadText)
        state.SkipWithError("not the payload");
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.decipherBase64(f.payloadBase64, f.passwordKey));
}

// What the conversation window does for each message it sends.
void sendPath(benchmark::State& state) {
    const auto& f = fixture();
    const std::string ssid = Util::getCurrentUserInfo()->ssid();
    for (auto _ : state)
        benchmark::DoNotOptimize(Util::encDataWithDic(
            Value::object({{"code", 200}, {"ssid", ssid}, {"data", Util::encDataWithPswDic(f.payload)}})));
}

void sendPathRaw(benchmark::State& state) {
    const auto& f = fixture();
    RawCipher raw;
    const nlohmann::json payload = {
        {"destId", "1002"}, {"destType", 1}, {"content", kContent}, {"hash", kHash}};
    for (auto _ : state) {
        const Data data = raw.encipherToBase64(payload.dump(), f.passwordKey, 0, 0);
        const nlohmann::json envelope = {
            {"code", 200}, {"ssid", kSsid}, {"data", std::string(data.begin(), data.end())}};
        benchmark::DoNotOptimize(raw.frame(envelope.dump(), f.frameKey, 0xF0));
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::Suite suite;
    for (const auto& [name, body] : std::initializer_list<std::pair<const char*, bench::Suite::Body>>{
             {"BM_FrameEncipher", frameEncipher},
             {"BM_FrameEncipher_Raw", frameEncipherRaw},
             {"BM_FrameDecipher", frameDecipher},
             {"BM_FrameDecipher_Raw", frameDecipherRaw},
             {"BM_PayloadEncipher", payloadEncipher},
             {"BM_PayloadEncipher_Raw", payloadEncipherRaw},
             {"BM_PayloadDecipher", payloadDecipher},
             {"BM_PayloadDecipher_Raw", payloadDecipherRaw},
             {"BM_SendPath", sendPath},
             {"BM_SendPath_Raw", sendPathRaw},
         })
        suite.add(name, body);
    suite.compare("frame encipher / AES + Base64 + framing", "BM_FrameEncipher", "BM_FrameEncipher_Raw", 1.2);
    suite.compare("frame decipher / Base64 + AES", "BM_FrameDecipher", "BM_FrameDecipher_Raw", 1.2);
    suite.compare("payload encipher / AES + Base64", "BM_PayloadEncipher", "BM_PayloadEncipher_Raw");
    suite.compare("payload decipher / Base64 + AES", "BM_PayloadDecipher", "BM_PayloadDecipher_Raw");
    suite.compare("send path / raw JSON + AES + Base64 + framing", "BM_SendPath", "BM_SendPath_Raw", 2.0);
    return suite.run(argc, argv);
}

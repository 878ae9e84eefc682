// The long connection's cipher on a chat-sized message: the inner payload under the
// password key and the whole envelope under the frame key, each beside raw OpenSSL
// AES-128-CBC of the same bytes with the key already made (the floor). The difference is
// the key derivation from the session (MD5 of the pass phrase, two of the password),
// Base64 and the frame's bytes.
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "common/environment/AppEnvironment.h"
#include "common/longconn/EncryptManager.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <openssl/evp.h>
#include <string>

using namespace school;

namespace {

using foundation::Data;
using foundation::Value;

struct Fixture {
    // The session the cipher reads its keys from.
    AppEnvironment env;
    std::string payloadText;
    std::string envelopeText;
    Data payloadBase64; // as it comes in "data"
    Data frameBase64;   // an inbound frame's text
    std::string frameKey, passwordKey;

    Fixture() {
        auto user = Util::getCurrentUserInfo();
        user->Pi = "Tz8#kQ2!vLw9@pXr4$Nc7^Hd1&Jm6*Ys3(Bg5)Fq0-Wa+Ue=Ro_I";
        user->setPassword("secret123");
        const Value payload = Value::object({
            {"destId", "1002"},
            {"destType", 1},
            {"content", "今天下午三点在学校操场举行秋季运动会，请各位家长带好孩子的运动服和水杯。"
                        "Class 3-2 的同学在东门集合，如有问题请联系班主任。[微笑]"},
            {"hash", "9b1c3f0e2a7d4c6b8e5f1a2d3c4b5a69"},
        });
        payloadText = *foundation::json::write(payload, foundation::json::Style::Pretty);
        payloadBase64 = EncryptManager::encodeDataWithPwd(payloadText);
        const Value envelope = Value::object({
            {"code", 200},
            {"ssid", "5b0e7c1d9a2f44e1b3c5d7e9f0a1b2c3"},
            {"data", std::string(payloadBase64.begin(), payloadBase64.end())},
        });
        envelopeText = *foundation::json::write(envelope, foundation::json::Style::Pretty);
        const Data frame = EncryptManager::encodeData(envelopeText);
        frameBase64.assign(frame.begin() + 1, frame.end() - 1);
        frameKey = crypto::md5Hex(user->Pi);
        passwordKey = crypto::md5Hex(crypto::md5Hex(user->password()));
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

Data bytesOf(const std::string& s) {
    return Data(s.begin(), s.end());
}

// One-shot AES-128-CBC with PKCS#7 straight on OpenSSL, key and vector ready.
Data rawAes(bool encrypt, const Data& in, const std::string& k) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(k.data()),
                      reinterpret_cast<const unsigned char*>(k.data() + 16), encrypt ? 1 : 0);
    Data out(in.size() + 16);
    int n1 = 0, n2 = 0;
    EVP_CipherUpdate(ctx.get(), out.data(), &n1, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2);
    out.resize(static_cast<std::size_t>(n1 + n2));
    return out;
}

void BM_FrameEncipher(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptManager::encodeData(f.envelopeText));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.envelopeText.size()));
}
BENCHMARK(BM_FrameEncipher);

void BM_FrameEncipher_RawOpenSSL(benchmark::State& state) {
    const auto& f = fixture();
    const Data in = bytesOf(f.envelopeText);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawAes(true, in, f.frameKey));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_FrameEncipher_RawOpenSSL);

void BM_FrameDecipher(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptManager::decodeData(f.frameBase64));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.envelopeText.size()));
}
BENCHMARK(BM_FrameDecipher);

void BM_FrameDecipher_RawOpenSSL(benchmark::State& state) {
    const auto& f = fixture();
    const Data cipher = rawAes(true, bytesOf(f.envelopeText), f.frameKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawAes(false, cipher, f.frameKey));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.envelopeText.size()));
}
BENCHMARK(BM_FrameDecipher_RawOpenSSL);

void BM_PayloadEncipher(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptManager::encodeDataWithPwd(f.payloadText));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.payloadText.size()));
}
BENCHMARK(BM_PayloadEncipher);

void BM_PayloadEncipher_RawOpenSSL(benchmark::State& state) {
    const auto& f = fixture();
    const Data in = bytesOf(f.payloadText);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawAes(true, in, f.passwordKey));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_PayloadEncipher_RawOpenSSL);

void BM_PayloadDecipher(benchmark::State& state) {
    const auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncryptManager::decodeDataWithPwd(f.payloadBase64));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.payloadText.size()));
}
BENCHMARK(BM_PayloadDecipher);

void BM_PayloadDecipher_RawOpenSSL(benchmark::State& state) {
    const auto& f = fixture();
    const Data cipher = rawAes(true, bytesOf(f.payloadText), f.passwordKey);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawAes(false, cipher, f.passwordKey));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.payloadText.size()));
}
BENCHMARK(BM_PayloadDecipher_RawOpenSSL);

} // namespace

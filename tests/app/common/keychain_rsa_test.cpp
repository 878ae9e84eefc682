/*
 * Tests the device RSA key pair behind school::RSA. Generation runs on another thread and posts
 * its completion back to the main loop. The pair is stored in the KeyStore file, and the public
 * key is published with an X.509 prefix. The tests also cover encryption and decryption in both
 * directions, reuse after a restart and deletion. Further tests cover a generation whose run loop
 * is gone before it ends, and rsaEncryptWithData cutting data into pieces of the block size less
 * eleven.
 */
#include "common/security/KeyStore.h"
#include "common/security/RSA.h"
#include "common/security/RsaKey.h"
#include "common/security/SecKeyWrapper.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Image.h"
#include "tests/support/app_test.h"
#include "tests/support/io_wait.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace school;

namespace {

using foundation::Data;

Data textBytes(std::string_view text) {
    return Data(text.begin(), text.end());
}

// Copies length bytes starting at from; nothing checks the range.
Data bytesAt(const Data& data, std::size_t from, std::size_t length) {
    return Data(data.begin() + static_cast<std::ptrdiff_t>(from),
                data.begin() + static_cast<std::ptrdiff_t>(from + length));
}

// The generation runs on a thread of its own, on real time.
class DeviceKeyPair : public school::test::AppTest {
protected:
    DeviceKeyPair() : AppTest(Network::Real) {}
};

TEST_F(DeviceKeyPair, GeneratedOffTheMainThreadStoredForTheUserOnlyAndFoundAgainAfterARestart) {
    auto rsa = school::RSA::shareInstance();
    // Each tag is the name's bytes plus a trailing zero byte, which gives 16 + 1 and 17 + 1 bytes.
    EXPECT_EQ(rsa->publicTag(), textBytes(std::string("clientpublickeys\0", 17)));
    EXPECT_EQ(rsa->privateTag(), textBytes(std::string("clientprivatekeys\0", 18)));

    const auto mainThread = std::this_thread::get_id();
    std::thread::id calledOn;
    bool called = false;
    rsa->generateKeyPairRSACompleteBlock([&] {
        called = true;
        calledOn = std::this_thread::get_id();
    });
    // Spins the main loop until the completion sets called or kIoWait runs out.
    ASSERT_TRUE(loop.runUntil([&] { return called; }, test_support::kIoWait));
    // The completion runs on the main thread, even though generation does not.
    EXPECT_EQ(calledOn, mainThread);

    auto publicKey = rsa->getPublicKeyRef();
    auto privateKey = rsa->getPrivateKeyRef();
    ASSERT_TRUE(publicKey && privateKey);
    // 256-byte blocks mean a 2048-bit key.
    EXPECT_EQ(publicKey->blockSize(), 256u);
    EXPECT_EQ(rsa->privateKeyBits(), privateKey->privateKeyBits());

    struct stat st {};
    // The key store file can be read and written by its owner only.
    ASSERT_EQ(::stat(KeyStore::path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The resource prefix makes the public key bits a whole X.509 subject public key.
    auto prefix = foundation::FileManager::readFile(graphics::Image::resourceDirectory() + "/starter.txt");
    ASSERT_TRUE(prefix.ok());
    auto published = rsa->publicKeyBits();
    ASSERT_TRUE(published);
    // The published bits start with the resource prefix's bytes.
    EXPECT_EQ(bytesAt(*published, 0, prefix->size()), *prefix);
    // Stripping the header leaves exactly the public key's PKCS#1 bits.
    EXPECT_EQ(SecKeyWrapper::stripPublicKeyHeader(*published), publicKey->publicKeyBits());

    const Data message = textBytes("a short message");
    auto sealed = rsa->RSA_EncryptUsingPublicKeyWithData(message);
    ASSERT_TRUE(sealed);
    // A short message fits one block, so the output is a single 256-byte block.
    EXPECT_EQ(sealed->size(), 256u);
    EXPECT_EQ(rsa->RSA_DecryptUsingPrivateKeyWithData(*sealed), message);
    // The public key undoes private-key encryption.
    auto signedBlock = rsa->RSA_EncryptUsingPrivateKeyWithData(message);
    ASSERT_TRUE(signedBlock);
    EXPECT_EQ(rsa->RSA_DecryptUsingPublicKeyWithData(*signedBlock), message);

    // A new process holds no keys but finds the stored pair.
    restart();
    auto again = school::RSA::shareInstance();
    ASSERT_NE(again, rsa);
    ASSERT_TRUE(again->getPublicKeyRef());
    EXPECT_EQ(again->getPublicKeyRef()->publicKeyBits(), publicKey->publicKeyBits());
    // The new instance decrypts the old cipher text, so it holds the same private key.
    EXPECT_EQ(again->RSA_DecryptUsingPrivateKeyWithData(*sealed), message);

    // After deletion, the refs, the published bits and encryption all give nothing.
    again->deleteAsymmetricKeys();
    EXPECT_FALSE(again->getPublicKeyRef());
    EXPECT_FALSE(again->getPrivateKeyRef());
    EXPECT_EQ(again->publicKeyBits(), std::nullopt);
    EXPECT_EQ(again->RSA_EncryptUsingPublicKeyWithData(message), std::nullopt);
}

TEST_F(DeviceKeyPair, AGenerationThatOutlivesItsLoopPostsNowhere) {
    auto rsa = std::make_shared<school::RSA>();
    bool called = false;
    {
        // This loop is destroyed at the end of the block while generation may still be running.
        core::RunLoop shortLived;
        rsa->generateKeyPairRSACompleteBlock([&] { called = true; });
    }
    // Waits for the generation, whose answer finds its loop gone.
    rsa.reset();
    loop.runUntilIdle();
    // The completion is not run on the test's own loop either.
    EXPECT_FALSE(called);
    // A fresh RSA object supplies the tag. The stored public key shows that the generation
    // finished.
    EXPECT_TRUE(KeyStore::find(school::RSA().publicTag(), KeyStore::KeyClass::Public))
        << "the pair was still made";
}

TEST_F(DeviceKeyPair, EncryptionCutsDataIntoPiecesOfTheBlockSizeLessEleven) {
    // A 512-bit key has 64-byte blocks, so each piece holds 64 - 11 = 53 bytes.
    auto privateKey = RsaKey::generate(512);
    ASSERT_TRUE(privateKey);
    auto publicKey = privateKey->publicKey();
    ASSERT_EQ(publicKey->blockSize(), 64u);
    auto rsa = school::RSA::shareInstance();

    // 0 bytes give no block and 53 bytes give one. 54 bytes give two (53 + 1), 106 give two, and
    // 107 give three (53 + 53 + 1).
    const struct {
        std::size_t length;
        std::size_t blocks;
    } cases[] = {{0, 0}, {1, 1}, {53, 1}, {54, 2}, {100, 2}, {106, 2}, {107, 3}};
    for (const auto& c : cases) {
        Data data(c.length);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint8_t>(i);
        // Encrypts with the given key instead of the instance's own pair.
        auto out = rsa->rsaEncryptWithData(data, publicKey);
        ASSERT_TRUE(out) << c.length;
        ASSERT_EQ(out->size(), c.blocks * 64) << c.length;
        // Each block holds the next piece of at most 53 bytes, in order.
        Data joined;
        for (std::size_t b = 0; b < c.blocks; ++b) {
            auto piece = privateKey->decryptBlock(bytesAt(*out, b * 64, 64));
            ASSERT_TRUE(piece) << c.length;
            // For 100 bytes the pieces are 53 and then 47.
            EXPECT_EQ(piece->size(), std::min<std::size_t>(53, c.length - b * 53)) << c.length;
            joined.insert(joined.end(), piece->begin(), piece->end());
        }
        EXPECT_EQ(joined, data) << c.length;
    }
    // A null key gives nothing.
    EXPECT_EQ(rsa->rsaEncryptWithData(Data(10), std::shared_ptr<RsaKey>()), std::nullopt);
}

} // namespace

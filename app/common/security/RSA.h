#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace school {

class RsaKey;

// The device's own RSA key pair, kept in the key store under two fixed tags. Generation
// runs on the instance's own thread; its callback comes back on the main loop while a shared
// pointer (the environment's) still owns the instance.
class RSA : public std::enable_shared_from_this<RSA> {
public:
    using CompleteBlock = std::function<void()>;

    // Nothing depends on a particular length (no peer reads these keys), so the pair is
    // made at a length that is safe today.
    static constexpr int kKeySizeInBits = 2048;
    // The resource put before the public key bits.
    static constexpr const char* kPublicKeyPrefixResource = "starter.txt";

    RSA();
    ~RSA(); // waits for a generation under way

    // The one instance (the environment's), made on first use.
    static std::shared_ptr<RSA> shareInstance();

    const foundation::Data& publicTag() const { return m_publicTag; }
    const foundation::Data& privateTag() const { return m_privateTag; }

    // Keeps block, generates the pair off the main thread, then calls block on the loop
    // that was current here (nothing when that loop has ended by then).
    void generateKeyPairRSACompleteBlock(CompleteBlock block);
    // Forgets the held keys, removes the stored pair and makes a new one, held and stored.
    void generateKeyPairRSA();
    void deleteAsymmetricKeys();

    // The held key, else the stored one (which is not held).
    std::shared_ptr<RsaKey> getPublicKeyRef();
    std::shared_ptr<RsaKey> getPrivateKeyRef();

    // The prefix resource followed by the stored public key (PKCS #1); nothing without
    // a stored key or the resource.
    std::optional<foundation::Data> publicKeyBits();
    std::optional<foundation::Data> privateKeyBits();

    // data in pieces of at most blockSize - 11 bytes, each enciphered into one block and
    // appended. Nothing without a key or when a piece fails.
    std::optional<foundation::Data> rsaEncryptWithData(const foundation::Data& data, bool usingPublicKey);
    std::optional<foundation::Data> rsaEncryptWithData(const foundation::Data& data,
                                                       const std::shared_ptr<RsaKey>& key);
    // Deciphers the first block of data only. Nothing without a key, for data shorter than
    // one block, or when the block does not decipher.
    std::optional<foundation::Data> rsaDecryptWithData(const foundation::Data& data, bool usingPublicKey);

    std::optional<foundation::Data> RSA_EncryptUsingPublicKeyWithData(const foundation::Data& data);
    std::optional<foundation::Data> RSA_EncryptUsingPrivateKeyWithData(const foundation::Data& data);
    std::optional<foundation::Data> RSA_DecryptUsingPublicKeyWithData(const foundation::Data& data);
    std::optional<foundation::Data> RSA_DecryptUsingPrivateKeyWithData(const foundation::Data& data);

private:
    void generateKeyPairCompleted();
    std::shared_ptr<RsaKey> heldKey(bool publicKey);

    foundation::Data m_publicTag;
    foundation::Data m_privateTag;
    std::mutex m_mutex; // the held keys and the callback: generation writes them off the main thread
    std::shared_ptr<RsaKey> m_publicKeyRef;
    std::shared_ptr<RsaKey> m_privateKeyRef;
    CompleteBlock m_success;
    std::thread m_cryptoThread;
};

} // namespace school

#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace school {

class RsaKey;

// A server's RSA public key brought into the key store, and encryption and signature
// checks with it. Class operations only.
class SecKeyWrapper {
public:
    SecKeyWrapper() = delete;

    // The PKCS #1 RSA public key inside the DER of an X.509 subject public key, or nothing
    // when the data is not an rsaEncryption key in that form.
    static std::optional<foundation::Data> stripPublicKeyHeader(const foundation::Data& der);

    // Replaces any key under the tag (its UTF-8 bytes) by the PKCS #1 key and returns it;
    // nothing when the bits are not a key or the store fails.
    static std::shared_ptr<RsaKey> addPublicKey(const std::string& tag, const foundation::Data& keyBits);
    // The same from the Base64 text of an X.509 subject public key.
    static std::shared_ptr<RsaKey> addPublicKey(const std::string& tag, const std::string& keyString);
    static std::shared_ptr<RsaKey> getKeyRefWithPersistentKeyRef(const foundation::Data& persistentRef);

    // Whether signature is the PKCS #1 version 1.5 block of the SHA-1 digest of data (the
    // bare 20 bytes, no digest information).
    static bool verifySignature(const foundation::Data& data, const std::shared_ptr<RsaKey>& key,
                                const foundation::Data& signature);
    // data in pieces of 117 bytes, each enciphered into one block by the public key of the
    // X.509 DER, which is in the store only for the time of the call. Nothing when the key
    // does not import or a piece fails (a key shorter than 1024 bits cannot take 117 bytes).
    static std::optional<foundation::Data> encrypt(const foundation::Data& data,
                                                   const foundation::Data& publicKeyDer);
    static foundation::Data getHashBytes(const foundation::Data& data);
    static void removePublicKey(const std::string& tag);

    // The tag of the imported key of encrypt().
    static constexpr const char* kPublicKeyTagWord = "clientpublickeys";
    static constexpr std::size_t kEncryptPieceSize = 117;
};

} // namespace school

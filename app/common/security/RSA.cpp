/*
 * Manages the device's RSA pair through KeyStore and RsaKey. Generation removes the old pair,
 * makes a new one, stores both halves under fixed tags and holds them in memory. Lookups prefer
 * the held keys; otherwise they rebuild a key from the store on each call. Encryption splits data
 * into pieces that each fit one key block, while decryption handles a single block. A background
 * thread runs generation, and the mutex guards the held keys and the callback it shares with the
 * main loop.
 */
#include "common/security/RSA.h"

#include "common/environment/AppEnvironment.h"
#include "common/security/KeyStore.h"
#include "common/security/RsaKey.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"

#include <algorithm>

namespace school {

using foundation::Data;

namespace {

// Application tags of the pair: a fixed word and one zero byte.
constexpr char kPrivateTagWord[] = "clientprivatekeys"; // 17 letters
constexpr char kPublicTagWord[] = "clientpublickeys";   // 16 letters

// The letter count leaves out the literal's terminator and one zero byte is then appended, so the
// private tag is 18 bytes and the public tag 17.
Data tagOf(const char* word, std::size_t letters) {
    Data tag(word, word + letters);
    tag.push_back(0);
    return tag;
}

std::shared_ptr<RsaKey> storedKey(const Data& tag, KeyStore::KeyClass keyClass) {
    auto item = KeyStore::find(tag, keyClass);
    // A missing item or a store read error gives no key.
    if (!item) return nullptr;
    return keyClass == KeyStore::KeyClass::Private ? RsaKey::fromPrivateKeyBits(item->keyData)
                                                   : RsaKey::fromPublicKeyBits(item->keyData);
}

} // namespace

RSA::RSA()
    : m_publicTag(tagOf(kPublicTagWord, sizeof kPublicTagWord - 1)),
      m_privateTag(tagOf(kPrivateTagWord, sizeof kPrivateTagWord - 1)) {}

RSA::~RSA() {
    // Joining keeps the thread, which uses this, from outliving the instance.
    if (m_cryptoThread.joinable()) m_cryptoThread.join();
}

std::shared_ptr<RSA> RSA::shareInstance() {
    return AppEnvironment::current().rsa();
}

void RSA::generateKeyPairRSACompleteBlock(CompleteBlock block) {
    {
        std::lock_guard lock(m_mutex);
        // A completion calls the block stored when it runs, so after a second call every
        // completion still pending calls the newer block.
        m_success = std::move(block);
    }
    // One generation at a time, as on a serial queue.
    if (m_cryptoThread.joinable()) m_cryptoThread.join();
    // The thread holds the loop's poster, not the loop: a loop that ends first gets nothing.
    core::LoopPoster poster = core::RunLoop::current().poster();
    // The completion holds the instance weakly: it does nothing once the instance is gone.
    std::weak_ptr<RSA> alive = weak_from_this();
    // The thread captures this as a raw pointer; the destructor's join is what keeps it valid.
    m_cryptoThread = std::thread([this, poster, alive] {
        generateKeyPairRSA();
        poster.post([alive] {
            if (auto self = alive.lock()) self->generateKeyPairCompleted();
        });
    });
}

void RSA::generateKeyPairCompleted() {
    CompleteBlock block;
    {
        std::lock_guard lock(m_mutex);
        block = m_success;
    }
    if (block) block();
}

void RSA::generateKeyPairRSA() {
    {
        std::lock_guard lock(m_mutex);
        // Dropping the held keys first means that during generation the getters find nothing held,
        // and nothing stored once the old pair is removed.
        m_publicKeyRef.reset();
        m_privateKeyRef.reset();
    }
    // The old pair must go first, because KeyStore::add refuses a tag and class that are already
    // present.
    deleteAsymmetricKeys();

    std::shared_ptr<RsaKey> privateKey = RsaKey::generate(kKeySizeInBits);
    std::shared_ptr<RsaKey> publicKey = privateKey ? privateKey->publicKey() : nullptr;
    auto privateBits = privateKey ? privateKey->privateKeyBits() : std::nullopt;
    // The public half is stored only after the private half was, and nothing is held unless both
    // adds succeed.
    const bool stored =
        privateBits && publicKey &&
        KeyStore::add(m_privateTag, KeyStore::KeyClass::Private, *privateBits).ok() &&
        KeyStore::add(m_publicTag, KeyStore::KeyClass::Public, publicKey->publicKeyBits()).ok();
    if (!stored) {
        core::Log::line("Something really bad went wrong with generating the key pair.");
        return;
    }
    std::lock_guard lock(m_mutex);
    m_privateKeyRef = std::move(privateKey);
    m_publicKeyRef = std::move(publicKey);
}

void RSA::deleteAsymmetricKeys() {
    const long privateStatus = KeyStore::statusOf(KeyStore::remove(m_privateTag));
    // kItemNotFound is the normal case when no pair was stored, so it is not logged.
    if (privateStatus != KeyStore::kSuccess && privateStatus != KeyStore::kItemNotFound)
        core::Log::line(foundation::format("Error removing private key, OSStatus == %ld.", privateStatus));
    const long publicStatus = KeyStore::statusOf(KeyStore::remove(m_publicTag));
    if (publicStatus != KeyStore::kSuccess && publicStatus != KeyStore::kItemNotFound)
        core::Log::line(foundation::format("Error removing public key, OSStatus == %ld.", publicStatus));
    std::lock_guard lock(m_mutex);
    m_publicKeyRef.reset();
    m_privateKeyRef.reset();
}

std::shared_ptr<RsaKey> RSA::getPublicKeyRef() {
    {
        std::lock_guard lock(m_mutex);
        if (m_publicKeyRef) return m_publicKeyRef;
    }
    // Not cached: each call made without a held key reads the store file again.
    return storedKey(m_publicTag, KeyStore::KeyClass::Public);
}

std::shared_ptr<RsaKey> RSA::getPrivateKeyRef() {
    {
        std::lock_guard lock(m_mutex);
        if (m_privateKeyRef) return m_privateKeyRef;
    }
    return storedKey(m_privateTag, KeyStore::KeyClass::Private);
}

std::optional<Data> RSA::publicKeyBits() {
    auto item = KeyStore::find(m_publicTag, KeyStore::KeyClass::Public);
    if (!item) return std::nullopt;
    // The prefix is read from the resource directory on every call.
    auto prefix = foundation::FileManager::readFile(graphics::Image::resourceDirectory() + "/" +
                                                    kPublicKeyPrefixResource);
    if (!prefix) {
        core::Log::line(prefix.error().message);
        return std::nullopt;
    }
    Data bits = std::move(*prefix);
    bits.insert(bits.end(), item->keyData.begin(), item->keyData.end());
    return bits;
}

std::optional<Data> RSA::privateKeyBits() {
    auto item = KeyStore::find(m_privateTag, KeyStore::KeyClass::Private);
    if (!item) return std::nullopt;
    return item->keyData;
}

std::shared_ptr<RsaKey> RSA::heldKey(bool publicKey) {
    return publicKey ? getPublicKeyRef() : getPrivateKeyRef();
}

std::optional<Data> RSA::rsaEncryptWithData(const Data& data, bool usingPublicKey) {
    return rsaEncryptWithData(data, heldKey(usingPublicKey));
}

std::optional<Data> RSA::rsaEncryptWithData(const Data& data, const std::shared_ptr<RsaKey>& key) {
    // A block of 11 bytes or fewer leaves no room for data.
    if (!key || key->blockSize() <= 11) return std::nullopt;
    const std::size_t pieceSize = key->blockSize() - 11;
    Data out;
    // With a block size of 256, 500 bytes go as pieces of 245, 245 and 10, giving three blocks and
    // 768 bytes. Empty data gives empty output rather than nothing.
    for (std::size_t offset = 0; offset < data.size(); offset += pieceSize) {
        const std::size_t length = std::min(pieceSize, data.size() - offset);
        const Data piece(data.begin() + static_cast<std::ptrdiff_t>(offset),
                         data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        auto block = key->encryptBlock(piece);
        if (!block) return std::nullopt;
        out.insert(out.end(), block->begin(), block->end());
    }
    return out;
}

std::optional<Data> RSA::rsaDecryptWithData(const Data& data, bool usingPublicKey) {
    auto key = heldKey(usingPublicKey);
    // Only the first blockSize bytes are used; anything after them is ignored.
    if (!key || data.size() < key->blockSize()) return std::nullopt;
    return key->decryptBlock(
        Data(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(key->blockSize())));
}

std::optional<Data> RSA::RSA_EncryptUsingPublicKeyWithData(const Data& data) {
    return rsaEncryptWithData(data, true);
}
std::optional<Data> RSA::RSA_EncryptUsingPrivateKeyWithData(const Data& data) {
    return rsaEncryptWithData(data, false);
}
std::optional<Data> RSA::RSA_DecryptUsingPublicKeyWithData(const Data& data) {
    return rsaDecryptWithData(data, true);
}
std::optional<Data> RSA::RSA_DecryptUsingPrivateKeyWithData(const Data& data) {
    return rsaDecryptWithData(data, false);
}

} // namespace school

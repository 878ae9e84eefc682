#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace school {

// The device's store of RSA keys, in place of a system key chain: one property-list file
// under the data root's library, readable by the user only and written whole and
// atomically. Items are found by their application tag (any bytes) and key class, or by
// the persistent reference made when they were added. Safe to call from any thread.
class KeyStore {
public:
    KeyStore() = delete;

    enum class KeyClass { Public, Private };

    struct Item {
        foundation::Data tag;
        KeyClass keyClass = KeyClass::Public;
        foundation::Data keyData; // PKCS #1 DER
        foundation::Data persistentRef;
    };

    // Status codes, as the error codes of failed operations and for log lines.
    static constexpr long kSuccess = 0;
    static constexpr long kItemNotFound = -1;
    static constexpr long kDuplicateItem = -2;
    static constexpr long kIOError = -3;
    static constexpr long kBadParameter = -4;

    static std::string path();

    // Adds an RSA key item and returns its persistent reference. A tag and class already
    // present give kDuplicateItem.
    static core::Result<foundation::Data> add(const foundation::Data& tag, KeyClass keyClass,
                                              const foundation::Data& keyData);
    // Removes every RSA key item with the tag (of one class, or of both). kItemNotFound when
    // there was none.
    static core::Status remove(const foundation::Data& tag, std::optional<KeyClass> keyClass = std::nullopt);
    // The first item with the tag (and class); kItemNotFound when there is none.
    static core::Result<Item> find(const foundation::Data& tag,
                                   std::optional<KeyClass> keyClass = std::nullopt);
    static core::Result<Item> findByPersistentRef(const foundation::Data& persistentRef);

    // The status code of a result's error (kSuccess for a success).
    static long statusOf(const core::Status& status) { return status ? kSuccess : status.error().code; }
};

} // namespace school

/*
 * Keeps RSA key items as an array of dictionaries in one property-list file and serves add, remove
 * and lookups over it. Each public call takes one process-wide mutex and reads the whole file.
 * Calls that change the store write the whole array back, so concurrent changes cannot lose each
 * other's items. Items match on key type "RSA", on tag bytes and, optionally, on class. Persistent
 * references are 16 random bytes made on add. Failures come back as core errors whose code is one
 * of KeyStore's status constants.
 */
#include "common/security/KeyStore.h"

#include "platform/crypto/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <mutex>

namespace school {

using foundation::Data;
using foundation::Value;

namespace {

// Key generation runs off the main thread; every read-modify-write of the file is one step.
std::mutex& storeMutex() {
    static std::mutex m;
    return m;
}

const char* className(KeyStore::KeyClass keyClass) {
    return keyClass == KeyStore::KeyClass::Private ? "private" : "public";
}

core::Error storeError(long code, std::string message) {
    return core::makeError(std::move(message), static_cast<int>(code));
}

// The items of the file; a missing file is an empty store.
core::Result<Value> readItems() {
    const std::string path = KeyStore::path();
    // A store never written reads as empty, so the first add needs no setup.
    if (!foundation::FileManager::exists(path)) return Value(foundation::Array{});
    auto list = foundation::PropertyList::readFile(path);
    if (!list) return storeError(KeyStore::kIOError, list.error().message);
    // Anything but a top-level array is an error rather than an empty store, so add and remove
    // stop before writing over such a file.
    if (!list->isArray()) return storeError(KeyStore::kIOError, "key store " + path + " is damaged");
    return *list;
}

core::Status writeItems(const Value& items) {
    auto written = foundation::PropertyList::writeFile(KeyStore::path(), items,
                                                       foundation::PropertyList::Format::Binary, 0600);
    if (!written) return storeError(KeyStore::kIOError, written.error().message);
    return core::Status::success();
}

bool matches(const Value& item, const Data& tag, std::optional<KeyStore::KeyClass> keyClass) {
    // With no class given, a tag matches items of either class.
    return item["keyType"].text() == "RSA" && item["tag"].data() == tag &&
           (!keyClass || item["keyClass"].text() == className(*keyClass));
}

KeyStore::Item itemOf(const Value& value) {
    KeyStore::Item item;
    item.tag = value["tag"].data();
    // Any class text other than "private" reads as Public.
    item.keyClass =
        value["keyClass"].text() == "private" ? KeyStore::KeyClass::Private : KeyStore::KeyClass::Public;
    item.keyData = value["keyData"].data();
    item.persistentRef = value["ref"].data();
    return item;
}

} // namespace

std::string KeyStore::path() {
    return foundation::Paths::libraryDirectory() + "/KeyStore/keys.plist";
}

core::Result<Data> KeyStore::add(const Data& tag, KeyClass keyClass, const Data& keyData) {
    // Empty key data is refused before the lock is taken or the file is touched.
    if (keyData.empty()) return storeError(kBadParameter, "no key data");
    std::lock_guard lock(storeMutex());
    auto items = TRY(readItems());
    for (const Value& item : items.items()) {
        if (matches(item, tag, keyClass)) return storeError(kDuplicateItem, "a key with this tag exists");
    }
    // The directory is made only after the duplicate check; readItems works without it.
    if (auto dir =
            foundation::FileManager::createDirectories(foundation::Paths::libraryDirectory() + "/KeyStore");
        !dir)
        return storeError(kIOError, dir.error().message);
    const Data ref = crypto::randomBytes(16);
    items.append(Value::object({{"keyType", "RSA"},
                                {"keyClass", className(keyClass)},
                                {"tag", tag},
                                {"keyData", keyData},
                                {"ref", ref}}));
    TRY(writeItems(items));
    return ref;
}

core::Status KeyStore::remove(const Data& tag, std::optional<KeyClass> keyClass) {
    std::lock_guard lock(storeMutex());
    auto items = TRY(readItems());
    foundation::Array kept;
    for (const Value& item : items.items()) {
        if (!matches(item, tag, keyClass)) kept.push_back(item);
    }
    // When nothing was filtered out, no item matched, and the file is left as it was.
    if (kept.size() == items.items().size()) return storeError(kItemNotFound, "no such key");
    return writeItems(Value(std::move(kept)));
}

core::Result<KeyStore::Item> KeyStore::find(const Data& tag, std::optional<KeyClass> keyClass) {
    std::lock_guard lock(storeMutex());
    auto items = TRY(readItems());
    for (const Value& item : items.items()) {
        // Only the first match in file order is returned.
        if (matches(item, tag, keyClass)) return itemOf(item);
    }
    return storeError(kItemNotFound, "no such key");
}

core::Result<KeyStore::Item> KeyStore::findByPersistentRef(const Data& persistentRef) {
    if (persistentRef.empty()) return storeError(kBadParameter, "no reference");
    std::lock_guard lock(storeMutex());
    auto items = TRY(readItems());
    for (const Value& item : items.items()) {
        // This lookup ignores key type and class and compares only the stored reference.
        if (item["ref"].data() == persistentRef) return itemOf(item);
    }
    return storeError(kItemNotFound, "no such key");
}

} // namespace school

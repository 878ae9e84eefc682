/*
 * Loads property-list dictionaries and writes every change back to one path, kept for each app
 * environment. newFromFile() sets that path and forgetPath() clears it. The setters change the
 * caller's dictionary in memory, then write it whole to the remembered path, whatever file it came
 * from.
 */
#include "common/storage/PlistFileDictionary.h"

#include "common/environment/AppEnvironment.h"
#include "platform/core/Log.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace school {

using foundation::Dictionary;
using foundation::Value;

namespace {

struct Remembered {
    std::string path;
};

// Main thread only, as every caller is.
std::string& remembered() {
    return AppEnvironment::current().instance<Remembered>()->path;
}

core::Status writeRemembered(const Value& dictionary) {
    return foundation::PropertyList::writeFile(remembered(), dictionary);
}

} // namespace

Value PlistFileDictionary::newFromFile(const std::string& path) {
    remembered() = path;
    if (foundation::FileManager::exists(path)) {
        auto list = foundation::PropertyList::readFile(path);
        if (list && list->isDictionary()) return std::move(list).value();
        // An unreadable file is logged and left as it is; only a missing file is written.
        core::Log::line(list ? path + ": not a dictionary" : list.error().message);
        return Value(Dictionary{});
    }
    Value empty(Dictionary{});
    if (auto status = writeRemembered(empty); !status) core::Log::line(status.error().message);
    return empty;
}

core::Status PlistFileDictionary::setObjectForFile(Value& dictionary, Value object, const std::string& key) {
    // A property list cannot hold "no object"; keep the dictionary writable.
    if (object.isNil()) return core::makeError("no object to set for " + key);
    // The dictionary keeps the change even when the write below fails.
    dictionary.set(key, std::move(object));
    return writeRemembered(dictionary);
}

core::Status PlistFileDictionary::removeObjectForKeyForFile(Value& dictionary, const std::string& key) {
    // An absent key still rewrites the file.
    dictionary.erase(key);
    return writeRemembered(dictionary);
}

const std::string& PlistFileDictionary::rememberedPath() {
    return remembered();
}

void PlistFileDictionary::forgetPath() {
    remembered().clear();
}

} // namespace school

#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string>

namespace school {

// A dictionary bound to a property-list file through one remembered path (the environment's):
// the path of the latest newFromFile(). Every change is written whole and atomically to
// that path, whichever dictionary it was loaded for.
class PlistFileDictionary {
public:
    PlistFileDictionary() = delete;

    // Remembers the path. An existing file gives its dictionary; no file gives an empty
    // dictionary, written to the path at once. A file that is not a readable dictionary
    // gives an empty one and is left as it is.
    static foundation::Value newFromFile(const std::string& path);
    // No object (nothing or null) is refused and changes nothing.
    static core::Status setObjectForFile(foundation::Value& dictionary, foundation::Value object,
                                         const std::string& key);
    static core::Status removeObjectForKeyForFile(foundation::Value& dictionary, const std::string& key);

    static const std::string& rememberedPath();
    // No path remembered: later writes fail until the next newFromFile().
    static void forgetPath();
};

} // namespace school

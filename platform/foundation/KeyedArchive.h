#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"

#include <string_view>

namespace foundation {

// The platform's keyed archive: a binary property list
//   {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID},
//    "$objects": ["$null", ...]}
// whose objects refer to each other by UID. Dictionaries, arrays, texts, numbers, data and
// null are supported: texts, numbers and data inline, dictionaries and arrays as objects
// with "NS.keys"/"NS.objects" and a class record. Reading also accepts text and data kept
// as objects ("NS.string", "NS.data"). A reference to "$null" reads as nothing.
//
// Every stored list and record of the app goes through here, so reading is strict and
// safe: an unreadable list, a missing root, a reference out of range, a cycle, an object
// of the wrong shape or nesting deeper than kMaxDepth gives an error, never a crash.
class KeyedArchive {
public:
    static constexpr int kMaxDepth = 256;

    static core::Result<Data> archive(const Value& root);
    static core::Result<Value> unarchive(std::string_view bytes);
    static core::Result<Value> unarchive(const Data& bytes);
};

} // namespace foundation

#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace foundation {

// Property lists in the XML and the binary form, read into and written from Value.
//
// Reading: dictionaries keep the file's order; integers, reals, booleans, texts and data
// map to the same Value types; a date becomes a real, seconds since 1970 (Value has no date
// type, and the app only logs dates); a UID (the object reference of keyed archives)
// becomes the dictionary {"CF$UID": n}, the form the XML property lists give it. Writing
// turns such a one-entry dictionary back into a UID. Nothing and null cannot be written.
//
// Malformed input, nesting deeper than kMaxDepth and reference cycles in a binary list are
// refused with an error; nothing here crashes on bad bytes.
class PropertyList {
public:
    enum class Format { Xml, Binary };
    static constexpr int kMaxDepth = 512;

    // Either form, told apart by the binary header.
    static core::Result<Value> parse(std::string_view bytes);
    static core::Result<Value> parse(const Data& bytes);
    static core::Result<Value> readFile(const std::string& path);

    static core::Result<Data> serialize(const Value& value, Format format);
    // The whole list, written atomically (see FileManager::writeFileAtomically).
    static core::Status writeFile(const std::string& path, const Value& value, Format format = Format::Xml,
                                  mode_t mode = 0644,
                                  FileManager::Durability durability = FileManager::Durability::Synced);

    static Value uid(std::uint64_t index);
    // The index of a UID value, or nothing when the value is not one.
    static std::optional<std::uint64_t> uidIndex(const Value& value);
};

} // namespace foundation

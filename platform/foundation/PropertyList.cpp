/*
 * Converts property lists between bytes and Value through the libplist C library, and screens
 * input that the library could not survive. parse first runs checkBinary or checkXmlDepth over the
 * raw bytes, then lets the library build a node tree, then walks it with toValue. serialize walks
 * a Value with fromValue into a node tree and asks the library for XML or binary bytes. Library
 * nodes are held by PlistPtr so an early return frees what was built.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/foundation/FileManager.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <vector>

namespace foundation {

namespace {

constexpr std::string_view kUidKey = "CF$UID";
constexpr std::string_view kBinaryMagic = "bplist";
// Dates in property lists count from 2001-01-01; Value carries seconds since 1970.
constexpr double kReferenceDateOffset = 978307200.0;

// Lets unique_ptr free a whole node tree with the library's own free function.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

core::Error malformed(std::string what) {
    return core::makeError("malformed property list: " + std::move(what));
}

// --- Guarding the parser ------------------------------------------------------------------
// The library parses binary lists recursively and frees every tree recursively, so input
// nested deeply enough overflows the stack. These checks run first and refuse such input.

std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t size) {
    // Reads size bytes as one unsigned big-endian number, as binary lists store their integers;
    // bytes 01 02 give 258. size is at most 8 at every call here, so no byte is shifted out.
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Walks the object table of a binary list without building anything: every offset and
// reference in range, no cycle, and no path from the top deeper than kMaxDepth.
core::Status checkBinary(std::string_view bytes) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t size = bytes.size();
    constexpr std::size_t kHeader = 8;
    constexpr std::size_t kTrailer = 32;
    if (size < kHeader + kTrailer + 1) return malformed("binary list too short");
    // The trailer holds, in order: at byte 6 the width of offset-table entries, at byte 7 the
    // width of object references, then the object count, the top object's index and the offset
    // table's position, each as 8 big-endian bytes.
    const std::uint8_t* trailer = b + size - kTrailer;
    const std::size_t offsetSize = trailer[6];
    const std::size_t refSize = trailer[7];
    const std::uint64_t count = readBigEndian(trailer + 8, 8);
    const std::uint64_t top = readBigEndian(trailer + 16, 8);
    const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    const std::size_t objectsEnd = size - kTrailer;
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
        return malformed("bad binary trailer");
    if (count == 0 || top >= count || tableOffset < kHeader || tableOffset > objectsEnd)
        return malformed("bad binary trailer");
    // A division, so that count * offsetSize cannot overflow: with the table at 100 and the
    // objects ending at 120, 2-byte offsets allow at most 10 objects.
    if (count > (objectsEnd - tableOffset) / offsetSize) return malformed("offset table out of range");

    struct Object {
        std::size_t refs = 0;    // first reference byte
        std::uint64_t nrefs = 0; // references held (keys and values of a dictionary)
    };
    std::vector<Object> objects(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t offset = readBigEndian(b + tableOffset + i * offsetSize, offsetSize);
        if (offset < kHeader || offset >= tableOffset) return malformed("object offset out of range");
        const std::uint8_t marker = b[offset];
        const int type = marker >> 4;
        // Arrays, ordered sets, sets and dictionaries hold references; the rest are leaves.
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) continue;
        // The marker's low nibble is the element count; 0x0F means the count follows as an integer
        // object whose marker 0x1n gives its width of 2^n bytes, with n at most 3.
        std::uint64_t n = marker & 0x0F;
        std::size_t pos = offset + 1;
        if (n == 0x0F) {
            if (pos >= tableOffset || (b[pos] & 0xF0) != 0x10 || (b[pos] & 0x0F) > 3)
                return malformed("bad collection size");
            const std::size_t intSize = std::size_t{1} << (b[pos] & 0x0F);
            if (intSize > tableOffset - pos - 1) return malformed("bad collection size");
            n = readBigEndian(b + pos + 1, intSize);
            pos += 1 + intSize;
        }
        // A dictionary lists its key references and then its value references, so it holds twice
        // its count.
        const std::uint64_t factor = type == 0xD ? 2 : 1;
        // Every reference byte must lie before the offset table; dividing rather than multiplying
        // keeps a huge count from overflowing.
        if (n > (tableOffset - pos) / refSize / factor) return malformed("collection out of range");
        objects[i] = Object{pos, n * factor};
    }
    auto refAt = [&](const Object& o, std::uint64_t k) {
        return readBigEndian(b + o.refs + k * refSize, refSize);
    };

    // Depth-first walk from the top object on an explicit stack, so the check itself cannot
    // overflow the call stack. Open marks objects on the current path, Done those fully walked;
    // height is the longest chain from an object down to a leaf, counting the object itself, so a
    // leaf has 1.
    enum : std::uint8_t { Unseen, Open, Done };
    std::vector<std::uint8_t> state(count, Unseen);
    std::vector<std::uint32_t> height(count, 1);
    struct Frame {
        std::uint64_t object;
        std::uint64_t next;
    };
    std::vector<Frame> stack{{top, 0}};
    state[top] = Open;
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Object& o = objects[f.object];
        if (f.next < o.nrefs) {
            const std::uint64_t child = refAt(o, f.next++);
            if (child >= count) return malformed("reference out of range");
            if (state[child] == Open) return malformed("reference cycle");
            // An object reached again through another path is not walked twice; its known height
            // is reused, so lists that share objects cost work in proportion to their size.
            if (state[child] == Done) {
                height[f.object] = std::max(height[f.object], height[child] + 1);
            } else {
                // The stack is the path from the top; refusing a push once it holds kMaxDepth
                // frames keeps every walked path within kMaxDepth objects.
                if (stack.size() >= static_cast<std::size_t>(PropertyList::kMaxDepth))
                    return malformed("nested too deeply");
                state[child] = Open;
                stack.push_back({child, 0});
            }
            continue;
        }
        const std::uint64_t done = f.object;
        state[done] = Done;
        // Paths through objects finished earlier never reach the stack, so their length is caught
        // through height: a child of height 512 under a new parent gives 513, which is refused.
        if (height[done] > static_cast<std::uint32_t>(PropertyList::kMaxDepth))
            return malformed("nested too deeply");
        stack.pop_back();
        if (!stack.empty()) {
            // A finished object raises its parent's height here, since the parent's loop reads
            // only the heights of children already Done when it meets them.
            auto& parent = height[stack.back().object];
            parent = std::max(parent, height[done] + 1);
        }
    }
    return {};
}

// Element nesting of an XML text, counted conservatively: comments, CDATA and declarations
// are skipped, every other start tag that is not self-closing opens a level.
core::Status checkXmlDepth(std::string_view text) {
    // <plist> and the innermost scalar element sit around the value levels.
    constexpr int kLimit = PropertyList::kMaxDepth + 2;
    // Counts start tags minus end tags as the scan goes; only going past kLimit is refused, so a
    // stray end tag just lowers the count.
    int depth = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        auto skipTo = [&](std::string_view end) {
            const std::size_t j = text.find(end, i);
            i = j == std::string_view::npos ? text.size() : j + end.size();
        };
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            skipTo("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skipTo("]]>");
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            skipTo(">");
        } else if (rest.starts_with("</")) {
            --depth;
            skipTo(">");
        } else {
            const std::size_t j = text.find('>', i);
            // An unterminated start tag ends the scan, and the XML parser then gets the text as it
            // is.
            if (j == std::string_view::npos) break;
            // A tag such as <true/> closes itself and opens no level; <plist><dict><key> reaches
            // depth 3.
            if (text[j - 1] != '/' && ++depth > kLimit) return malformed("nested too deeply");
            i = j + 1;
        }
    }
    return {};
}

// --- Conversion ---------------------------------------------------------------------------

bool toValue(plist_t node, int depth, Value& out, std::string& error) {
    // The root is at depth 1 and each container adds one, so trees deeper than kMaxDepth are
    // refused here as well as by the byte checks.
    if (depth > PropertyList::kMaxDepth) {
        error = "nested too deeply";
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out = Value(b != 0);
        return true;
    }
    case PLIST_UINT: {
        // Signed 64-bit values are stored in the same field.
        std::uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // The cast keeps the bit pattern, so a stored -1, held as 0xFFFFFFFFFFFFFFFF, reads back
        // as -1.
        out = Value(static_cast<long long>(u));
        return true;
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        out = Value(d);
        return true;
    }
    case PLIST_STRING: {
        std::uint64_t len = 0;
        // Taken with its length, so a text with embedded zero bytes stays whole; a null pointer
        // gives an empty text.
        const char* s = plist_get_string_ptr(node, &len);
        out = Value(s ? std::string(s, static_cast<std::size_t>(len)) : std::string());
        return true;
    }
    case PLIST_DATA: {
        std::uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        const auto* u = reinterpret_cast<const std::uint8_t*>(p);
        out = Value(p ? Data(u, u + len) : Data());
        return true;
    }
    case PLIST_DATE: {
        std::int32_t sec = 0;
        std::int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The list counts from 2001 and Value from 1970: sec 0 and usec 500000 give 978307200.5.
        out = Value(kReferenceDateOffset + sec + usec / 1e6);
        return true;
    }
    case PLIST_UID: {
        std::uint64_t u = 0;
        plist_get_uid_val(node, &u);
        out = PropertyList::uid(u);
        return true;
    }
    case PLIST_ARRAY: {
        Array items;
        items.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        bool ok = true;
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item) break;
            Value v;
            // A failing child leaves its message in error and stops the loop; out is left
            // unchanged and the iterator is still freed.
            if (!(ok = toValue(item, depth + 1, v, error))) break;
            items.push_back(std::move(v));
        }
        std::free(it);
        if (ok) out = Value(std::move(items));
        return ok;
    }
    case PLIST_DICT: {
        Dictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // The end comes as a null item, and a key returned with it is still freed.
            if (!item) {
                std::free(key);
                break;
            }
            Value v;
            ok = toValue(item, depth + 1, v, error);
            if (ok) dict.set(key ? key : "", std::move(v));
            std::free(key);
            if (!ok) break;
        }
        std::free(it);
        if (ok) out = Value(std::move(dict));
        return ok;
    }
    default:
        error = "unknown element";
        return false;
    }
}

// On failure, `where` gets the path of the offending element, built while unwinding.
PlistPtr fromValue(const Value& v, int depth, std::string& error, std::string& where) {
    // Depth is counted as in toValue, with the root at 1.
    if (depth > PropertyList::kMaxDepth) {
        error = "nested too deeply";
        return nullptr;
    }
    switch (v.type()) {
    case Value::Type::Nothing:
    case Value::Type::Null:
        error = "a property list cannot hold null";
        return nullptr;
    case Value::Type::Bool:
        return PlistPtr(plist_new_bool(v.boolValue() ? 1 : 0));
    case Value::Type::Integer:
        // A negative integer is written as the same 64 bits in an unsigned node, which toValue
        // casts back.
        return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(v.integerValue())));
    case Value::Type::Real:
        return PlistPtr(plist_new_real(v.doubleValue()));
    case Value::Type::Text:
        return PlistPtr(plist_new_string(v.text().c_str()));
    case Value::Type::Data:
        return PlistPtr(plist_new_data(reinterpret_cast<const char*>(v.data().data()), v.data().size()));
    case Value::Type::Array: {
        PlistPtr array(plist_new_array());
        const auto& items = v.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            // On failure the partly built array goes out of scope, and the library frees it
            // together with every item already appended.
            PlistPtr item = fromValue(items[i], depth + 1, error, where);
            if (!item) {
                where = "/" + std::to_string(i) + where;
                return nullptr;
            }
            plist_array_append_item(array.get(), item.release());
        }
        return array;
    }
    case Value::Type::Dictionary: {
        // A one-entry dictionary {"CF$UID": n} with n not negative becomes a UID node, never a
        // dictionary.
        if (auto index = PropertyList::uidIndex(v)) return PlistPtr(plist_new_uid(*index));
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, value] : v.dict()) {
            PlistPtr item = fromValue(value, depth + 1, error, where);
            if (!item) {
                where = "/" + key + where;
                return nullptr;
            }
            plist_dict_set_item(dict.get(), key.c_str(), item.release());
        }
        return dict;
    }
    }
    error = "unknown value";
    return nullptr;
}

} // namespace

core::Result<Value> PropertyList::parse(std::string_view bytes) {
    // Empty input is refused first; the library takes a 32-bit length, so larger input is refused
    // rather than cut short.
    if (bytes.empty()) return malformed("no bytes");
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return malformed("too large");
    const auto length = static_cast<std::uint32_t>(bytes.size());
    plist_t root = nullptr;
    // Input starting with "bplist" goes to the binary check and parser, everything else to the XML
    // ones; each check refuses input before the library sees it.
    if (bytes.starts_with(kBinaryMagic)) {
        TRY(checkBinary(bytes));
        plist_from_bin(bytes.data(), length, &root);
    } else {
        TRY(checkXmlDepth(bytes));
        plist_from_xml(bytes.data(), length, &root);
    }
    if (!root)
        return malformed(bytes.starts_with(kBinaryMagic) ? "unreadable binary list" : "unreadable XML");
    // The tree is owned from here and freed on every return below; the depth checks above keep
    // that recursive free bounded.
    PlistPtr owner(root);
    Value out;
    std::string error;
    if (!toValue(root, 1, out, error)) return malformed(error);
    return out;
}

core::Result<Value> PropertyList::parse(const Data& bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

core::Result<Value> PropertyList::readFile(const std::string& path) {
    const auto bytes = TRY(FileManager::readTextFile(path));
    auto value = parse(std::string_view(bytes));
    if (!value) return core::makeError(path + ": " + value.error().message, value.error().code);
    return value;
}

core::Result<Data> PropertyList::serialize(const Value& value, Format format) {
    std::string error;
    std::string where;
    PlistPtr root = fromValue(value, 1, error, where);
    // The message names the failing element, e.g. "cannot write a property list: a property list
    // cannot hold null at /2/name".
    if (!root)
        return core::makeError("cannot write a property list: " + error +
                               (where.empty() ? "" : " at " + where));
    char* out = nullptr;
    std::uint32_t length = 0;
    if (format == Format::Xml)
        plist_to_xml(root.get(), &out, &length);
    else
        plist_to_bin(root.get(), &out, &length);
    if (!out) return core::makeError("cannot write a property list");
    Data bytes(reinterpret_cast<const std::uint8_t*>(out),
               reinterpret_cast<const std::uint8_t*>(out) + length);
    // The bytes are copied out first, then the buffer is freed with the library call that matches
    // the format it was written in.
    if (format == Format::Xml)
        plist_to_xml_free(out);
    else
        plist_to_bin_free(out);
    return bytes;
}

core::Status PropertyList::writeFile(const std::string& path, const Value& value, Format format, mode_t mode,
                                     FileManager::Durability durability) {
    auto bytes = serialize(value, format);
    // Nothing is written when serializing fails; the error gets the path in front.
    if (!bytes) return core::makeError(path + ": " + bytes.error().message);
    return FileManager::writeFileAtomically(path, *bytes, mode, durability);
}

Value PropertyList::uid(std::uint64_t index) {
    Dictionary d;
    d.set(std::string(kUidKey), Value(static_cast<unsigned long long>(index)));
    return Value(std::move(d));
}

std::optional<std::uint64_t> PropertyList::uidIndex(const Value& value) {
    // Exactly one entry, under "CF$UID", holding an integer not below zero: {"CF$UID": 3} gives 3,
    // while {"CF$UID": 3, "x": 1} and {"CF$UID": -1} give nothing.
    if (!value.isDictionary() || value.size() != 1) return std::nullopt;
    const Value& index = value[kUidKey];
    if (!index.isInteger() || index.integerValue() < 0) return std::nullopt;
    return static_cast<std::uint64_t>(index.integerValue());
}

} // namespace foundation

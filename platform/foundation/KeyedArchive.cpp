/*
 * Converts a Value to and from a keyed archive: a property list whose $objects array holds each
 * stored object, others pointing at them by UID index, with index 0 reserved for $null. Encoder
 * flattens the tree into that array, sharing equal texts, class records and the null object;
 * archive wraps it with $top and $version and serializes it as binary. Decoder follows references
 * from $top's root, recognising classes by name or inheritance chain. It refuses cycles, excessive
 * depth and archives that expand past a budget of references.
 */
#include "platform/foundation/KeyedArchive.h"

#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace foundation {

namespace {

constexpr const char* kNull = "$null";
constexpr const char* kClass = "$class";
constexpr const char* kClassName = "$classname";
constexpr const char* kClasses = "$classes";
constexpr const char* kKeys = "NS.keys";
constexpr const char* kObjects = "NS.objects";

core::Error refused(const std::string& why) {
    return core::makeError("unreadable keyed archive: " + why);
}

// --- Writing ------------------------------------------------------------------------------

class Encoder {
public:
    // Index 0 is the "$null" marker, so a reference of 0 means nothing on both sides.
    Encoder() { m_objects.emplace_back(kNull); }

    // Depth counts collections only, as reading does.
    bool encode(const Value& v, int depth, std::uint64_t& ref) {
        // Only collections are depth-checked; one too deep fails the whole encode, while scalars
        // at any depth are stored.
        if ((v.isArray() || v.isDictionary()) && depth > KeyedArchive::kMaxDepth) return false;
        switch (v.type()) {
        case Value::Type::Nothing:
            // Nothing is written as reference 0, which decode turns back into Nothing.
            ref = 0;
            return true;
        case Value::Type::Null:
            // One shared null object, as the platform keeps a single null.
            if (!m_null) m_null = add(Value::object({{kClass, classRef("NSNull", {"NSNull", "NSObject"})}}));
            ref = *m_null;
            return true;
        case Value::Type::Text: {
            // Equal texts are stored once.
            auto [it, inserted] = m_texts.try_emplace(v.text(), 0);
            if (inserted) it->second = add(v);
            ref = it->second;
            return true;
        }
        case Value::Type::Array: {
            // The collection's slot is reserved before its children, so it takes a lower index
            // than they do, and is filled with its real record once they are encoded.
            const std::uint64_t self = add(Value());
            Array refs;
            for (const auto& item : v.items()) {
                std::uint64_t r = 0;
                if (!encode(item, depth + 1, r)) return false;
                refs.push_back(PropertyList::uid(r));
            }
            m_objects[self] = Value::object(
                {{kObjects, Value(std::move(refs))},
                 {kClass, classRef("NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"})}});
            ref = self;
            return true;
        }
        case Value::Type::Dictionary: {
            const std::uint64_t self = add(Value());
            Array keys;
            Array values;
            for (const auto& [key, value] : v.dict()) {
                std::uint64_t r = 0;
                (void)encode(Value(key), depth + 1, r);
                keys.push_back(PropertyList::uid(r));
            }
            for (const auto& [key, value] : v.dict()) {
                std::uint64_t r = 0;
                if (!encode(value, depth + 1, r)) return false;
                values.push_back(PropertyList::uid(r));
            }
            m_objects[self] =
                Value::object({{kKeys, Value(std::move(keys))},
                               {kObjects, Value(std::move(values))},
                               {kClass, classRef("NSMutableDictionary",
                                                 {"NSMutableDictionary", "NSDictionary", "NSObject"})}});
            ref = self;
            return true;
        }
        default:
            // Numbers and data are stored inline.
            ref = add(v);
            return true;
        }
    }

    // Moves the objects out; the encoder holds no objects afterwards.
    Array takeObjects() { return std::move(m_objects); }

private:
    // Returns the index the new object takes.
    std::uint64_t add(Value v) {
        m_objects.push_back(std::move(v));
        return m_objects.size() - 1;
    }

    // Each class record is added once per archive and shared through m_classes; later calls return
    // a UID to the same index.
    Value classRef(const std::string& name, std::initializer_list<Value> hierarchy) {
        auto [it, inserted] = m_classes.try_emplace(name, 0);
        if (inserted)
            it->second = add(Value::object({{kClassName, name}, {kClasses, Value::array(hierarchy)}}));
        return PropertyList::uid(it->second);
    }

    Array m_objects;
    // Maps each text already stored to its index.
    std::unordered_map<std::string, std::uint64_t> m_texts;
    std::unordered_map<std::string, std::uint64_t> m_classes;
    // Index of the shared NSNull object, added on first use.
    std::optional<std::uint64_t> m_null;
};

// --- Reading ------------------------------------------------------------------------------

enum class Kind { Null, Text, Data, Array, Dictionary, Unknown };

class Decoder {
public:
    explicit Decoder(const Array& objects) : m_objects(objects), m_open(objects.size(), false) {
        // Shared objects are decoded once per reference. An archive whose references fan out
        // again and again would expand without bound, so the work is capped at twice what
        // a tree of the same references would need.
        std::size_t refs = 0;
        for (const auto& o : objects) {
            if (!o.isDictionary()) continue;
            // Each dictionary object counts its NS.keys and NS.objects plus 2, e.g. a dictionary
            // of 3 members counts 8, giving a budget of 2 × 8 + 16 = 32 if it is the only one.
            refs += o[kKeys].size() + o[kObjects].size() + 2;
        }
        m_budget = 2 * refs + 16;
    }

    // Resolves one reference: 0 is Nothing, inline scalars are copied and dictionary records are
    // decoded by class. m_open marks records on the current path, so a reference back to an
    // ancestor is a cycle, while a record reached along two paths is decoded each time.
    bool decode(const Value& refValue, int depth, Value& out) {
        const auto ref = PropertyList::uidIndex(refValue);
        if (!ref) return fail("a reference was expected");
        if (*ref >= m_objects.size()) return fail("reference out of range");
        if (*ref == 0) {
            out = Value();
            return true;
        }
        // The budget is spent per non-zero reference before any work, so shared subtrees count
        // each time they are reached.
        if (m_budget-- == 0) return fail("too large when expanded");
        const Value& object = m_objects[*ref];
        switch (object.type()) {
        case Value::Type::Bool:
        case Value::Type::Integer:
        case Value::Type::Real:
        case Value::Type::Text:
        case Value::Type::Data:
            out = object;
            return true;
        case Value::Type::Dictionary:
            break;
        default:
            return fail("unexpected object");
        }
        if (depth > KeyedArchive::kMaxDepth) return fail("nested too deeply");
        if (m_open[*ref]) return fail("reference cycle");
        m_open[*ref] = true;
        const bool ok = decodeObject(object, depth, out);
        m_open[*ref] = false;
        return ok;
    }

    const std::string& error() const { return m_error; }

private:
    bool fail(std::string why) {
        // Keeps the first reason given, where decoding actually stopped; outer frames only pass
        // false up.
        if (m_error.empty()) m_error = std::move(why);
        return false;
    }

    bool decodeObject(const Value& object, int depth, Value& out) {
        std::string className;
        switch (kindOf(object, className)) {
        case Kind::Null:
            out = Value::null();
            return true;
        case Kind::Text:
            return decodeWrapped(object["NS.string"], Value::Type::Text, depth, out);
        case Kind::Data:
            return decodeWrapped(object["NS.data"], Value::Type::Data, depth, out);
        case Kind::Array: {
            const Value& refs = object[kObjects];
            if (!refs.isArray()) return fail("array without NS.objects");
            Array items;
            items.reserve(refs.size());
            for (const auto& r : refs.items()) {
                Value item;
                if (!decode(r, depth + 1, item)) return false;
                items.push_back(std::move(item));
            }
            out = Value(std::move(items));
            return true;
        }
        case Kind::Dictionary: {
            const Value& keys = object[kKeys];
            const Value& values = object[kObjects];
            if (!keys.isArray() || !values.isArray() || keys.size() != values.size())
                return fail("dictionary without matching NS.keys and NS.objects");
            Dictionary dict;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                Value key;
                Value value;
                // Each pair is decoded key first, then value.
                if (!decode(keys[i], depth + 1, key) || !decode(values[i], depth + 1, value)) return false;
                // Number keys keep their "%@" form; other keys have no text form.
                if (key.isNumber() && !key.isBool()) key = Value(key.describe());
                if (!key.isText()) return fail("dictionary key is not a text");
                dict.set(key.text(), std::move(value));
            }
            out = Value(std::move(dict));
            return true;
        }
        case Kind::Unknown:
            break;
        }
        return fail(className.empty() ? "object without a class" : "unsupported class " + className);
    }

    // Text and data kept as objects hold their content inline or by reference.
    bool decodeWrapped(const Value& content, Value::Type type, int depth, Value& out) {
        Value v = content;
        // Inline content is used as is; a UID is followed instead.
        if (PropertyList::uidIndex(content) && !decode(content, depth + 1, v)) return false;
        if (v.type() != type)
            return fail(type == Value::Type::Text ? "NS.string is not a text" : "NS.data is not data");
        out = std::move(v);
        return true;
    }

    // Resolves $class to a class record and matches the class name or any entry of its $classes
    // chain, so subclasses count too; the first match in this order wins. A missing class
    // reference, index 0 or an out of range one gives Unknown with an empty className.
    Kind kindOf(const Value& object, std::string& className) {
        const auto ref = PropertyList::uidIndex(object[kClass]);
        if (!ref || *ref == 0 || *ref >= m_objects.size()) return Kind::Unknown;
        const Value& record = m_objects[*ref];
        if (!record[kClassName].isText()) return Kind::Unknown;
        className = record[kClassName].text();
        auto is = [&](std::string_view name) {
            if (className == name) return true;
            const auto& chain = record[kClasses].items();
            return std::any_of(chain.begin(), chain.end(), [&](const Value& c) { return c.text() == name; });
        };
        if (is("NSNull")) return Kind::Null;
        if (is("NSString")) return Kind::Text;
        if (is("NSData")) return Kind::Data;
        if (is("NSDictionary")) return Kind::Dictionary;
        if (is("NSArray")) return Kind::Array;
        return Kind::Unknown;
    }

    // Borrowed from unarchive's parsed document, which outlives the decoder.
    const Array& m_objects;
    // One flag per object, set while that object is being decoded on the current path.
    std::vector<bool> m_open;
    std::size_t m_budget = 0;
    std::string m_error;
};

} // namespace

core::Result<Data> KeyedArchive::archive(const Value& root) {
    Encoder encoder;
    std::uint64_t rootRef = 0;
    // The root is encoded at depth 1, as unarchive reads it, and depth is the only way encode
    // fails.
    if (!encoder.encode(root, 1, rootRef)) return core::makeError("cannot archive: nested too deeply");
    Value top = Value::object({
        {"$version", 100000},
        {"$archiver", "NSKeyedArchiver"},
        {"$top", Value::object({{"root", PropertyList::uid(rootRef)}})},
        {"$objects", Value(encoder.takeObjects())},
    });
    return PropertyList::serialize(top, PropertyList::Format::Binary);
}

core::Result<Value> KeyedArchive::unarchive(std::string_view bytes) {
    auto list = PropertyList::parse(bytes);
    if (!list) return refused(list.error().message);
    // Const: the inserting lookup must not add keys while we read.
    const Value& doc = *list;
    const Value& objects = doc["$objects"];
    const Value& root = doc["$top"]["root"];
    if (!objects.isArray()) return refused("no $objects");
    // A missing root is refused before any decoding.
    if (root.isNothing()) return refused("no $top root");
    Decoder decoder(objects.items());
    Value out;
    if (!decoder.decode(root, 1, out)) return refused(decoder.error());
    return out;
}

core::Result<Value> KeyedArchive::unarchive(const Data& bytes) {
    // Views the bytes without copying and reuses the string_view overload.
    return unarchive(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace foundation

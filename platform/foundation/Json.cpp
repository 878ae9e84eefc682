/*
 * Converts between JSON text and Value, using nlohmann's ordered_json as the parser so dictionary
 * members keep the order of the text. parse lets the library build a document, then fromJson
 * copies it into Values recursively, refusing anything deeper than kMaxDepth. write walks a Value
 * through writeValue and writeString, emitting the platform's exact spelling. Both report failure
 * through core::Result instead of exceptions.
 */
#include "platform/foundation/Json.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace foundation::json {

namespace {

using Ordered = nlohmann::ordered_json;

// Deeper documents are refused: reading (and later freeing) them recurses, and no answer
// of the service nests anywhere near this.
constexpr int kMaxDepth = 512;

// Returns false past kMaxDepth or for a library type with no Value counterpart; a failed child
// aborts the whole conversion and out may be left partly filled.
bool fromJson(const Ordered& j, Value& out, int depth) {
    if (depth > kMaxDepth) return false;
    switch (j.type()) {
    case Ordered::value_t::null:
        out = Value::null();
        return true;
    case Ordered::value_t::boolean:
        out = Value(j.get<bool>());
        return true;
    case Ordered::value_t::number_integer:
        out = Value(j.get<std::int64_t>());
        return true;
    case Ordered::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        // Unsigned integers above INT64_MAX become reals, losing precision past 2^53, e.g.
        // 18446744073709551615 is kept as a double near 1.8e19.
        if (u > static_cast<std::uint64_t>(INT64_MAX))
            out = Value(static_cast<double>(u));
        else
            out = Value(static_cast<std::int64_t>(u));
        return true;
    }
    case Ordered::value_t::number_float:
        out = Value(j.get<double>());
        return true;
    case Ordered::value_t::string:
        out = Value(j.get<std::string>());
        return true;
    case Ordered::value_t::array: {
        // The array is sized first and its slots are filled in place by the recursion.
        Array a(j.size());
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!fromJson(j[i], a[i], depth + 1)) return false;
        out = Value(std::move(a));
        return true;
    }
    case Ordered::value_t::object: {
        Dictionary d;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!fromJson(it.value(), d[it.key()], depth + 1)) return false;
        out = Value(std::move(d));
        return true;
    }
    default:
        return false;
    }
}

void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

bool writeValue(std::string& out, const Value& v, Style style, int depth) {
    const bool pretty = style == Style::Pretty;
    // Breaks the line and indents two spaces per level, in Pretty style only.
    auto newline = [&](int level) {
        if (!pretty) return;
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (v.type()) {
    case Value::Type::Nothing:
    case Value::Type::Null:
        out += "null";
        return true;
    case Value::Type::Bool:
        out += v.boolValue() ? "true" : "false";
        return true;
    case Value::Type::Integer:
        // Integers use Value::describe, so their spelling matches the "%@" form.
        out += v.describe();
        return true;
    case Value::Type::Real:
        // JSON has no spelling for them; writing "nan" would make a text no one can read.
        if (!std::isfinite(v.doubleValue())) return false;
        out += v.describe();
        return true;
    case Value::Type::Text:
        writeString(out, v.text());
        return true;
    case Value::Type::Data:
        return false;
    case Value::Type::Array: {
        out += '[';
        const auto& items = v.items();
        // With the closing newline below, an empty collection in Pretty style at depth 0 writes
        // "[", two line breaks and "]".
        if (items.empty() && pretty) out += '\n';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out += ',';
            newline(depth + 1);
            // A child failure stops writing at once; out then holds a partial text, which write
            // discards.
            if (!writeValue(out, items[i], style, depth + 1)) return false;
        }
        newline(depth);
        out += ']';
        return true;
    }
    case Value::Type::Dictionary: {
        out += '{';
        const auto& d = v.dict();
        if (d.empty() && pretty) out += '\n';
        bool first = true;
        for (const auto& [key, value] : d) {
            if (!first) out += ',';
            first = false;
            newline(depth + 1);
            writeString(out, key);
            out += pretty ? " : " : ":";
            if (!writeValue(out, value, style, depth + 1)) return false;
        }
        newline(depth);
        out += '}';
        return true;
    }
    }
    // Reached only for a type the switch does not list.
    return false;
}

} // namespace

core::Result<Value> parse(std::string_view text) {
    // The library reports where the text goes wrong only through its exceptions.
    try {
        Value out;
        // A false from fromJson is reported as nesting, the failure its message names.
        if (!fromJson(Ordered::parse(text.begin(), text.end()), out, 0))
            return core::makeError("not a valid JSON text (nested too deeply)");
        return out;
    } catch (const nlohmann::json::parse_error& e) {
        return core::makeError("not a valid JSON text (at byte " + std::to_string(e.byte) + ")");
    } catch (const std::exception&) {
        return core::makeError("not a valid JSON text");
    }
}

// Builds into a local buffer, so a failure partway returns no partial text.
core::Result<std::string> write(const Value& value, Style style) {
    std::string out;
    if (!writeValue(out, value, style, 0))
        return core::makeError("data, NaN and infinite numbers cannot be written as JSON");
    return out;
}

} // namespace foundation::json

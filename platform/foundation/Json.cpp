#include "platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace foundation::json {

namespace {

using Ordered = nlohmann::ordered_json;

Value fromJson(const Ordered& j) {
    switch (j.type()) {
    case Ordered::value_t::null: return Value::null();
    case Ordered::value_t::boolean: return Value(j.get<bool>());
    case Ordered::value_t::number_integer: return Value(j.get<std::int64_t>());
    case Ordered::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<double>(u));
        return Value(static_cast<std::int64_t>(u));
    }
    case Ordered::value_t::number_float: return Value(j.get<double>());
    case Ordered::value_t::string: return Value(j.get<std::string>());
    case Ordered::value_t::array: {
        Array a;
        a.reserve(j.size());
        for (const auto& e : j) a.push_back(fromJson(e));
        return Value(std::move(a));
    }
    case Ordered::value_t::object: {
        Dictionary d;
        for (auto it = j.begin(); it != j.end(); ++it) d.set(it.key(), fromJson(it.value()));
        return Value(std::move(d));
    }
    default: return Value();
    }
}

void writeString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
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
    auto newline = [&](int level) {
        if (!pretty) return;
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (v.type()) {
    case Value::Type::Nothing:
    case Value::Type::Null: out += "null"; return true;
    case Value::Type::Bool: out += v.boolValue() ? "true" : "false"; return true;
    case Value::Type::Integer:
    case Value::Type::Real: out += v.describe(); return true;
    case Value::Type::Text: writeString(out, v.text()); return true;
    case Value::Type::Data: return false;
    case Value::Type::Array: {
        out += '[';
        const auto& items = v.items();
        if (items.empty() && pretty) out += '\n';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out += ',';
            newline(depth + 1);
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
    return false;
}

} // namespace

core::Result<Value> parse(std::string_view text) {
    Ordered j = Ordered::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return core::makeError("not a valid JSON text");
    return fromJson(j);
}

core::Result<std::string> write(const Value& value, Style style) {
    std::string out;
    if (!writeValue(out, value, style, 0)) return core::makeError("data cannot be written as JSON");
    return out;
}

} // namespace foundation::json

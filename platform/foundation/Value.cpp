/*
 * Implements a loosely typed value (nothing, null, booleans, integers, reals, texts, data, arrays
 * and dictionaries) with conversions that read numbers and booleans out of text as the platform's
 * do. Dictionaries keep their entries in insertion order in a vector and find keys through an
 * index of positions that is rebuilt whenever positions shift. A dictionary sits in a box behind a
 * unique_ptr, so operator= copies it deep by hand and the copy constructor goes through operator=.
 * describe() prints old-style property-list text, four spaces of indent a level, dictionary keys
 * sorted.
 */
#include "platform/foundation/Value.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace foundation {

namespace {

// The one Nothing value that every missing key or index returns by const reference.
const Value& nothing() {
    static const Value v;
    return v;
}

// Drops leading characters isspace accepts; the cast keeps bytes past 0x7F from reaching isspace
// as negative values.
std::string_view skipSpace(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return s.substr(i);
}

// Old-style property-list quoting, as the platform's collection descriptions print texts.
bool needsQuotes(const std::string& s) {
    // An empty text, or one with any character outside isalnum and _ $ . / : - +, gets quotes: "a
    // b" and "" are quoted, image/png is not.
    if (s.empty()) return true;
    for (unsigned char c : s) {
        if (!(std::isalnum(c) || c == '_' || c == '$' || c == '.' || c == '/' || c == ':' || c == '-' ||
              c == '+'))
            return true;
    }
    return false;
}

void appendUnit(std::string& out, std::uint32_t unit) {
    char buf[16];
    // Always at least four lower-case hex digits: 0xE9 prints as \U00e9.
    std::snprintf(buf, sizeof buf, "\\U%04x", unit);
    out += buf;
}

// Quoted, with everything past ASCII written as \Uxxxx UTF-16 units (U+FFFD for bytes
// that are not UTF-8).
void appendQuoted(std::string& out, const std::string& s) {
    out += '"';
    // Ill-formed bytes decode as U+FFFD and print as \Ufffd.
    for (text::CodePoint cp : text::CodePoints(s)) {
        const char32_t c = cp.value;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0x10000) {
            // A code point past U+FFFF is written as its two surrogate units: U+1F600 gives
            // \Ud83d\Ude00.
            appendUnit(out, 0xD800 + ((c - 0x10000) >> 10));
            appendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            appendUnit(out, c);
        }
    }
    out += '"';
}

void describeInto(std::string& out, const Value& v, int level);

// Texts print bare or quoted, collections recurse one level deeper, null prints as a quoted
// "<null>" and other scalars print their describe() form.
void describeElement(std::string& out, const Value& v, int level) {
    if (v.isText()) {
        if (needsQuotes(v.text()))
            appendQuoted(out, v.text());
        else
            out += v.text();
    } else if (v.isArray() || v.isDictionary()) {
        describeInto(out, v, level);
    } else if (v.isNil()) {
        // The platform prints its null object's "<null>" like any text that needs quotes.
        appendQuoted(out, v.describe());
    } else {
        out += v.describe();
    }
}

// A nested collection starts with its own level's indent, after the indent (or the
// "key = ") that its parent already wrote; hence the platform's familiar "key =     {".
void describeInto(std::string& out, const Value& v, int level) {
    // pad indents this level's opening and closing bracket; inner, one level deeper, prefixes each
    // element.
    const std::string pad(static_cast<std::size_t>(level) * 4, ' ');
    const std::string inner(static_cast<std::size_t>(level + 1) * 4, ' ');
    out += pad;
    if (v.isArray()) {
        out += "(\n";
        const auto& items = v.items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += inner;
            describeElement(out, items[i], level + 1);
            // No comma after the last element; dictionary entries instead each end in ";".
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        out += pad + ")";
        return;
    }
    // Keys in ascending order, as the platform lists a dictionary of text keys.
    std::vector<const Dictionary::Entry*> entries;
    for (const auto& entry : v.dict())
        entries.push_back(&entry);
    // Sorting pointers leaves the dictionary's own insertion order untouched; keys order by
    // std::string's comparison.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    out += "{\n";
    for (const auto* entry : entries) {
        out += inner;
        if (needsQuotes(entry->first))
            appendQuoted(out, entry->first);
        else
            out += entry->first;
        out += " = ";
        describeElement(out, entry->second, level + 1);
        out += ";\n";
    }
    out += pad + "}";
}

} // namespace

// Reads optional leading space, one sign, then digits up to the first non-digit: "12abc" gives 12,
// a text with no digits gives 0, and values out of range saturate.
std::int64_t integerValueOfText(std::string_view text) {
    std::string_view s = skipSpace(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Accumulate in the negative range so that INT64_MIN is representable.
    std::int64_t acc = 0;
    bool overflow = false;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        if (!overflow) {
            // The bound is checked before multiplying, so acc * 10 - digit can never pass
            // INT64_MIN.
            if (acc < (std::numeric_limits<std::int64_t>::min() + digit) / 10)
                overflow = true;
            else
                acc = acc * 10 - digit;
        }
    }
    if (overflow)
        return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    if (negative) return acc;
    // A positive text that reached exactly INT64_MIN, "9223372036854775808", has no positive form
    // and saturates to INT64_MAX.
    return acc == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -acc;
}

int intValueOfText(std::string_view text) {
    const std::int64_t v = integerValueOfText(text);
    // Clamped, not truncated: "3000000000" gives INT_MAX.
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double doubleValueOfText(std::string_view text) {
    // from_chars rather than strtod: the C locale must not turn "3.5" into 3, and neither
    // "inf", "nan" nor hexadecimal are numbers here.
    std::string_view s = skipSpace(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // The sign comes off first because from_chars accepts no leading "+", so "+2.5" reads 2.5;
    // anything that does not then start with a digit or "." reads 0.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.')) return 0.0;
    double value = 0.0;
    // from_chars stops at the first character that cannot continue the number, so "3.5kg" reads
    // 3.5.
    const auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero.
        const auto e = s.find_first_of("eE");
        // The exponent's sign tells which way it went out of range: "1e999" gives infinity,
        // "1e-999" gives 0, and "-1e999" gives negative infinity once the sign is applied below.
        const bool tiny = e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

bool boolValueOfText(std::string_view text) {
    std::string_view s = skipSpace(text);
    if (s.empty()) return false;
    const char c = s[0];
    // Only the first letter counts here: "yes", "TRUE" and "t" are true.
    if (c == 'Y' || c == 'y' || c == 'T' || c == 't') return true;
    if (c == '+' || c == '-') s.remove_prefix(1);
    while (!s.empty() && s[0] == '0')
        s.remove_prefix(1);
    // After one sign and any zeros the next character must be 1 to 9: "007" and "-1" are true,
    // "0", "+0" and "0.5" false.
    return !s.empty() && s[0] >= '1' && s[0] <= '9';
}

std::string shortestDecimal(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    // Integral values below 1e15 in magnitude print without fraction or exponent, 3.0 as "3"; -0.0
    // prints "-0" under %.0f and is returned as "0".
    if (d == std::trunc(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[64];
    // Everything else takes to_chars' shortest round-trip form: 0.1 gives "0.1", 1e20 gives
    // "1e+20".
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

// --- Value -----------------------------------------------------------------------------

Value::Value(Dictionary d) : m_v(DictBox{std::make_unique<Dictionary>(std::move(d))}) {}

Value::Value(const Value& other) {
    *this = other;
}

Value& Value::operator=(const Value& other) {
    if (this == &other) return *this;
    if (other.isDictionary()) {
        // The copy is built before m_v is replaced, so an other nested inside this value's
        // dictionary is still alive while it is read.
        auto copy = std::make_unique<Dictionary>(other.dict());
        m_v = DictBox{std::move(copy)};
    } else {
        switch (other.m_v.index()) {
        case 0:
            m_v = std::monostate{};
            break;
        case 1:
            m_v = Null{};
            break;
        case 2:
            m_v = std::get<2>(other.m_v);
            break;
        case 3:
            m_v = std::get<3>(other.m_v);
            break;
        case 4:
            m_v = std::get<4>(other.m_v);
            break;
        case 5:
            m_v = std::get<5>(other.m_v);
            break;
        case 6:
            m_v = std::get<6>(other.m_v);
            break;
        case 7: {
            Array copy = std::get<7>(other.m_v); // other may be inside this array
            m_v = std::move(copy);
            break;
        }
        default:
            break;
        }
    }
    return *this;
}

Value::~Value() = default;

// A later member with a repeated key overwrites the earlier value and keeps its first position.
Value Value::object(std::initializer_list<std::pair<std::string, Value>> members) {
    Dictionary d;
    for (const auto& [k, v] : members)
        d.set(k, v);
    return Value(std::move(d));
}

Value Value::array(std::initializer_list<Value> items) {
    return Value(Array(items));
}

// Goes through integerValue and clamps: a real 1e10 gives INT_MAX.
int Value::intValue() const {
    const std::int64_t v = integerValue();
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int64_t Value::integerValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(m_v);
    case Type::Real: {
        const double d = std::get<double>(m_v);
        if (std::isnan(d)) return 0;
        // 2^63 is the first double past the range; -2^63 itself fits.
        if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
        if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
        // The conversion truncates toward zero: -2.7 gives -2.
        return static_cast<std::int64_t>(d);
    }
    case Type::Text:
        return integerValueOfText(std::get<std::string>(m_v));
    // Nothing, null, data and collections convert to 0.
    default:
        return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Type::Integer:
        return static_cast<double>(std::get<std::int64_t>(m_v));
    case Type::Real:
        return std::get<double>(m_v);
    case Type::Text:
        return doubleValueOfText(std::get<std::string>(m_v));
    default:
        return 0.0;
    }
}

bool Value::boolValue() const {
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_v);
    case Type::Integer:
        return std::get<std::int64_t>(m_v) != 0;
    case Type::Real:
        return std::get<double>(m_v) != 0.0;
    case Type::Text:
        return boolValueOfText(std::get<std::string>(m_v));
    default:
        return false;
    }
}

// Texts come back unchanged, nil as "", everything else in its describe() form: 42 as "42", true
// as "1", 2.5 as "2.5".
std::string Value::stringValue() const {
    if (isText()) return text();
    if (isNil()) return {};
    return describe();
}

std::string Value::describe() const {
    switch (type()) {
    case Type::Nothing:
        // Nothing and null print differently, "(null)" and "<null>".
        return "(null)";
    case Type::Null:
        return "<null>";
    case Type::Bool:
        return std::get<bool>(m_v) ? "1" : "0";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_v));
    case Type::Real:
        return shortestDecimal(std::get<double>(m_v));
    case Type::Text:
        return std::get<std::string>(m_v);
    case Type::Data: {
        std::string out = "<";
        const auto& d = std::get<Data>(m_v);
        char buf[3];
        for (std::size_t i = 0; i < d.size(); ++i) {
            // A space after every four bytes: bytes 01 to 05 print as <01020304 05>.
            if (i > 0 && i % 4 == 0) out += ' ';
            std::snprintf(buf, sizeof buf, "%02x", d[i]);
            out += buf;
        }
        return out + ">";
    }
    case Type::Array:
    case Type::Dictionary: {
        std::string out;
        describeInto(out, *this, 0);
        return out;
    }
    }
    return {};
}

// Asking for the wrong type returns a shared empty object instead of failing: text() of a number
// is "".
const std::string& Value::text() const {
    static const std::string empty;
    return isText() ? std::get<std::string>(m_v) : empty;
}

const Data& Value::data() const {
    static const Data empty;
    return isData() ? std::get<Data>(m_v) : empty;
}

const Array& Value::items() const {
    static const Array empty;
    return isArray() ? std::get<Array>(m_v) : empty;
}

const Dictionary& Value::dict() const {
    static const Dictionary empty;
    return isDictionary() ? *std::get<DictBox>(m_v).ptr : empty;
}

Array& Value::items() {
    // The mutable accessors first turn any other value into an empty collection, discarding its
    // content: append on a text leaves an array of one item.
    if (!isArray()) m_v = Array{};
    return std::get<Array>(m_v);
}

Dictionary& Value::dict() {
    if (!isDictionary()) m_v = DictBox{std::make_unique<Dictionary>()};
    return *std::get<DictBox>(m_v).ptr;
}

// A missing key and a non-dictionary both give the shared Nothing, so lookups chain: v["a"]["b"]
// is Nothing when "a" is absent.
const Value& Value::operator[](std::string_view key) const {
    if (!isDictionary()) return nothing();
    const Value* v = dict().find(key);
    return v ? *v : nothing();
}

const Value& Value::operator[](std::size_t index) const {
    if (!isArray()) return nothing();
    const auto& a = items();
    return index < a.size() ? a[index] : nothing();
}

// Turns a non-dictionary into a dictionary, then inserts a Nothing entry for a missing key.
Value& Value::entry(const std::string& key) {
    return dict()[key];
}

bool Value::contains(std::string_view key) const {
    return isDictionary() && dict().contains(key);
}

std::size_t Value::size() const {
    switch (type()) {
    case Type::Array:
        return items().size();
    case Type::Dictionary:
        return dict().size();
    case Type::Data:
        return data().size();
    case Type::Text:
        // A text's size is its byte count, not its UTF-16 units.
        return text().size();
    default:
        return 0;
    }
}

void Value::append(Value v) {
    items().push_back(std::move(v));
}

void Value::set(const std::string& key, Value v) {
    dict().set(key, std::move(v));
}

void Value::erase(std::string_view key) {
    if (isDictionary()) dict().erase(key);
}

bool operator==(const Value& a, const Value& b) {
    // Numbers compare by value across kinds, an integer 1 equal to a real 1.0; with no real on
    // either side the integers compare exactly, without rounding through double above 2^53.
    if (a.isNumber() && b.isNumber()) {
        if (a.isReal() || b.isReal()) return a.doubleValue() == b.doubleValue();
        return a.integerValue() == b.integerValue();
    }
    // Other kinds must match exactly: the text "1" never equals the number 1.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Nothing:
    case Value::Type::Null:
        return true;
    case Value::Type::Text:
        return a.text() == b.text();
    case Value::Type::Data:
        return a.data() == b.data();
    case Value::Type::Array:
        return a.items() == b.items();
    case Value::Type::Dictionary:
        // Dictionaries compare regardless of entry order.
        return a.dict() == b.dict();
    default:
        return false;
    }
}

// --- Dictionary ------------------------------------------------------------------------

Dictionary::Dictionary(std::initializer_list<Entry> entries) {
    for (const auto& [k, v] : entries)
        set(k, v);
}

const Value* Dictionary::find(std::string_view key) const {
    // The view is copied into a std::string for the lookup.
    auto it = m_index.find(std::string(key));
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

Value* Dictionary::find(std::string_view key) {
    auto it = m_index.find(std::string(key));
    return it == m_index.end() ? nullptr : &m_entries[it->second].second;
}

void Dictionary::set(const std::string& key, Value v) {
    (*this)[key] = std::move(v);
}

Value& Dictionary::operator[](const std::string& key) {
    auto it = m_index.find(key);
    if (it != m_index.end()) return m_entries[it->second].second;
    // A new key goes at the end: its index entry is its position in m_entries before the push.
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(key, Value());
    // The returned reference points into m_entries; an insertion that grows the vector or an erase
    // invalidates it.
    return m_entries.back().second;
}

const Value& Dictionary::get(std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : nothing();
}

bool Dictionary::erase(std::string_view key) {
    auto it = m_index.find(std::string(key));
    if (it == m_index.end()) return false;
    // Erasing shifts every later entry down one place, so the whole index is rebuilt, making erase
    // linear in the dictionary's size.
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    reindex();
    return true;
}

void Dictionary::clear() {
    m_entries.clear();
    m_index.clear();
}

// Keys in insertion order, unlike describe(), which sorts them.
std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries)
        out.push_back(e.first);
    return out;
}

void Dictionary::reindex() {
    m_index.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(m_entries[i].first, i);
}

bool operator==(const Dictionary& a, const Dictionary& b) {
    // With equal sizes and unique keys, finding every key of a in b with an equal value is enough,
    // whatever the order of entries.
    if (a.size() != b.size()) return false;
    for (const auto& [k, v] : a) {
        const Value* other = b.find(k);
        if (!other || !(*other == v)) return false;
    }
    return true;
}

} // namespace foundation

#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace foundation {

class Value;
class Dictionary;

using Data = std::vector<std::uint8_t>;
using Array = std::vector<Value>;

// The dynamic value of JSON documents, property lists and keyed archives: nothing, null,
// bool, integer, real, text, data, array, or a dictionary that keeps insertion order.
// Server answers are loosely typed, so readers use the conversions (intValue() of a text
// or a number, describe() for the "%@" form) rather than asking for an exact type.
class Value {
public:
    enum class Type { Nothing, Null, Bool, Integer, Real, Text, Data, Array, Dictionary };

    Value() = default;
    Value(std::nullptr_t) : m_v(Null{}) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(long long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : m_v(static_cast<std::int64_t>(i)) {}
    Value(double d) : m_v(d) {}
    Value(const char* s) : m_v(std::string(s ? s : "")) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    Value(Data d) : m_v(std::move(d)) {}
    Value(Array a) : m_v(std::move(a)) {}
    Value(Dictionary d);
    Value(const Value& other);
    Value(Value&& other) noexcept = default;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept = default;
    ~Value();

    static Value null() { return Value(nullptr); }
    // {"a", 1}, {"b", "x"} ... in order.
    static Value object(std::initializer_list<std::pair<std::string, Value>> members);
    static Value array(std::initializer_list<Value> items);

    Type type() const { return static_cast<Type>(m_v.index()); }
    bool isNothing() const { return type() == Type::Nothing; }
    bool isNull() const { return type() == Type::Null; }
    // Nothing or null: what the platform treats as "no object".
    bool isNil() const { return isNothing() || isNull(); }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isText() const { return type() == Type::Text; }
    bool isData() const { return type() == Type::Data; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // The platform's conversions. A text is read from its leading white space, sign and
    // digits, stopping at the first other character (0 when there are none); results
    // are clamped to the type's range. Nothing, null and collections give 0.
    int intValue() const;
    std::int64_t integerValue() const;
    double doubleValue() const;
    bool boolValue() const;
    // The text itself for a text; describe() for anything else but nothing/null, which give "".
    std::string stringValue() const;
    // The "%@" form: "(null)" for nothing, "<null>" for null, numbers in their shortest
    // decimal form, collections in the platform's description form.
    std::string describe() const;

    // Typed access; a reference to an empty value of that type when the type differs.
    const std::string& text() const;
    const Data& data() const;
    const Array& items() const;
    const Dictionary& dict() const;
    Array& items();     // turns this value into an array when it is not one
    Dictionary& dict(); // turns this value into a dictionary when it is not one

    // Lookup that never throws: nothing when absent or of another type.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;
    const Value& operator[](int index) const { return (*this)[static_cast<std::size_t>(index)]; }
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key ? key : "")]; }
    // Reading by index on a mutable value too: without these, v[0] would also match the
    // key overloads (0 is a null pointer constant).
    const Value& operator[](std::size_t index) { return std::as_const(*this)[index]; }
    const Value& operator[](int index) { return std::as_const(*this)[index]; }
    // Inserting access on a dictionary (this value becomes one when it is not). Reading
    // never inserts: v["k"] is always the lookup above, even on a mutable value.
    Value& entry(const std::string& key);

    bool contains(std::string_view key) const;
    // Element count of an array or dictionary, byte count of data or text, else 0.
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    void append(Value v);
    void set(const std::string& key, Value v);
    void erase(std::string_view key);

    friend bool operator==(const Value& a, const Value& b);

private:
    struct Null {
        bool operator==(const Null&) const { return true; }
    };
    struct DictBox {
        std::unique_ptr<Dictionary> ptr;
    };
    std::variant<std::monostate, Null, bool, std::int64_t, double, std::string, Data, Array, DictBox> m_v;
};

// A dictionary that keeps its keys in insertion order, as the wire and the files need.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;
    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    // Replaces in place (keeping the position) or appends.
    void set(const std::string& key, Value v);
    Value& operator[](const std::string& key);
    const Value& get(std::string_view key) const;
    bool erase(std::string_view key);
    void clear();

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }
    std::vector<Entry>::iterator begin() { return m_entries.begin(); }
    std::vector<Entry>::iterator end() { return m_entries.end(); }
    std::vector<std::string> keys() const;

    friend bool operator==(const Dictionary& a, const Dictionary& b);

private:
    void reindex();
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

// The platform's text-to-number reading ("  -12abc" is -12), shared by Value and callers
// that hold plain texts.
std::int64_t integerValueOfText(std::string_view text);
int intValueOfText(std::string_view text);
double doubleValueOfText(std::string_view text);
bool boolValueOfText(std::string_view text);
// Shortest decimal text that reads back as the same double ("0.1", "3", "1e+20").
std::string shortestDecimal(double d);

} // namespace foundation

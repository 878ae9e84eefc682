/*
 * Tests the dynamic Value type: conversions to int, 64-bit integer, double, bool and text, the
 * describe() form, lookups that give nothing instead of throwing, deep copies and equality. Most
 * tests are tables of values with expected results, traced by the value's own description so that
 * a failing row names itself. Out-of-range numbers saturate at the target type's limits rather
 * than wrapping. A default-constructed Value, which is absent, differs from Value::null() both in
 * how it is described and in equality.
 */
#include "platform/foundation/Value.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

namespace foundation {
namespace {

// Limits expected as saturated results when a text or double is out of range for int or for the
// 64-bit integer.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

TEST(ValueTest, IntegerConversions) {
    struct Case {
        Value value;
        int intValue;
        std::int64_t integerValue;
    };
    // Texts yield the leading decimal number after blanks and one sign; hex, a blank after the
    // sign or two signs give 0. "3000000000" clamps to kIntMax as an int yet fits the 64-bit
    // result, while "9223372036854775808" clamps both. Doubles truncate toward zero (-3.9 gives
    // -3), NaN gives 0, and arrays, absent and null give 0.
    const Case cases[] = {
        {"42", 42, 42},
        {"  \t\n-17xyz", -17, -17},
        {"+8", 8, 8},
        {"12.9", 12, 12},
        {"0x1A", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"   ", 0, 0},
        {"- 5", 0, 0},
        {"+-5", 0, 0},
        {"3000000000", kIntMax, 3000000000LL},
        {"-3000000000", kIntMin, -3000000000LL},
        {"9223372036854775807", kIntMax, kInt64Max},
        {"9223372036854775808", kIntMax, kInt64Max},
        {"-9223372036854775808", kIntMin, kInt64Min},
        {"-99999999999999999999999", kIntMin, kInt64Min},
        {"00000000000000000000000000042", 42, 42},
        {3.9, 3, 3},
        {-3.9, -3, -3},
        {1e30, kIntMax, kInt64Max},
        {-1e30, kIntMin, kInt64Min},
        {9.3e18, kIntMax, kInt64Max},
        {std::nan(""), 0, 0},
        {true, 1, 1},
        {false, 0, 0},
        {Value(std::int64_t{5000000000}), kIntMax, 5000000000LL},
        {Value(), 0, 0},
        {Value::null(), 0, 0},
        {Value::array({1, 2}), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.describe());
        EXPECT_EQ(c.value.intValue(), c.intValue);
        EXPECT_EQ(c.value.integerValue(), c.integerValue);
    }
}

TEST(ValueTest, DoubleValueOfTexts) {
    struct Case {
        const char* text;
        double expected;
    };
    // A leading decimal number is read, including a bare fraction such as ".5"; "inf", "nan" and
    // hex give 0, and "1e-400" underflows to 0, while "1e400" overflows to infinity.
    const Case cases[] = {
        {" 3.5x", 3.5}, {"-2e3", -2000}, {".5", 0.5}, {"+7", 7},     {"abc", 0},      {"", 0},
        {"inf", 0},     {"nan", 0},      {"0x10", 0}, {"1e-400", 0}, {"-.25", -0.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Value(c.text).doubleValue(), c.expected);
    }
    EXPECT_TRUE(std::isinf(Value("1e400").doubleValue()));
}

TEST(ValueTest, BoolConversions) {
    struct Case {
        Value value;
        bool expected;
    };
    // Texts are true when, after blanks, they start with y or t in either case or with a nonzero
    // integer: "-1" and "007" are true, while "+00" and "0.5" (integer part 0) are false. Numbers
    // are true when nonzero, so 0.25 is true.
    const Case cases[] = {
        {"YES", true}, {"yes", true},    {"true", true},         {"T", true},
        {"  y", true}, {"1abc", true},   {"007", true},          {"-1", true},
        {"NO", false}, {"no", false},    {"0", false},           {"+00", false},
        {"", false},   {"abc", false},   {"0.5", false},         {"false", false},
        {1, true},     {0, false},       {0.0, false},           {0.25, true},
        {true, true},  {Value(), false}, {Value::null(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.describe());
        EXPECT_EQ(c.value.boolValue(), c.expected);
    }
}

TEST(ValueTest, DescribeScalars) {
    struct Case {
        Value value;
        const char* expected;
    };
    // An absent value prints "(null)" and null prints "<null>", bools print 1 or 0, doubles use
    // their shortest form with no trailing ".0" (-0.0 prints "0", 1e20 uses an exponent), and data
    // prints as hex in blocks of four bytes.
    const Case cases[] = {
        {Value(), "(null)"},
        {Value::null(), "<null>"},
        {true, "1"},
        {false, "0"},
        {42, "42"},
        {-7, "-7"},
        {0.1, "0.1"},
        {3.0, "3"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {1e20, "1e+20"},
        {"two words", "two words"},
        {Value(Data{1, 2, 3, 4, 5}), "<01020304 05>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.describe(), c.expected);
    EXPECT_EQ(Value(12).stringValue(), "12");
    EXPECT_EQ(Value().stringValue(), "");
    EXPECT_EQ(Value::null().stringValue(), "");
}

TEST(ValueTest, DescribeCollectionsInThePlatformForm) {
    // Keys come out sorted whatever the insertion order; texts are quoted when they hold
    // anything but letters, digits and a few marks, with non-ASCII as UTF-16 escapes.
    const Value v = Value::object({
        {"name", "张三"},
        {"b", Value::array({1, "two words", Value::object({{"k", Value::null()}})})},
        {"a", 1.5},
        {"empty", Value::array({})},
        {"say \"hi\"", "😀"},
        {"path", "/v2/login"},
    });
    // Each level indents by four spaces and a nested collection opens after extra spaces following
    // "="; an empty array still spans two lines. The emoji is written as its surrogate pair
    // \Ud83d\Ude00.
    EXPECT_EQ(v.describe(), "{\n"
                            "    a = 1.5;\n"
                            "    b =     (\n"
                            "        1,\n"
                            "        \"two words\",\n"
                            "                {\n"
                            "            k = \"<null>\";\n"
                            "        }\n"
                            "    );\n"
                            "    empty =     (\n"
                            "    );\n"
                            "    name = \"\\U5f20\\U4e09\";\n"
                            "    path = /v2/login;\n"
                            "    \"say \\\"hi\\\"\" = \"\\Ud83d\\Ude00\";\n"
                            "}");
    EXPECT_EQ(Value::array({}).describe(), "(\n)");
    EXPECT_EQ(Value(Dictionary{}).describe(), "{\n}");
}

// Const lookups of a missing key, an index past the end, a negative index, or an index into a
// non-collection all give an absent value.
TEST(ValueTest, LookupNeverThrowsAndKeepsOrder) {
    Value v = Value::object({{"z", 1}, {"a", Value::array({"x"})}});
    const Value& reader = v;
    EXPECT_TRUE(reader["missing"].isNothing());
    EXPECT_TRUE(reader["z"]["deeper"].isNothing());
    EXPECT_TRUE(reader["a"][5].isNothing());
    EXPECT_TRUE(reader["a"][-1].isNothing());
    EXPECT_EQ(reader["a"][0].text(), "x");
    EXPECT_EQ(v["a"][0].text(), "x"); // index 0 on a mutable value reads too
    // entry() adds a new key at the end and set() on an existing key keeps its place, so keys stay
    // in insertion order: z, a, m.
    v.entry("m") = 3;
    v.set("z", 9); // replaces in place
    EXPECT_EQ(v.dict().keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(v["z"].intValue(), 9);
    // Erasing drops only that key and leaves the others in their order.
    v.erase("a");
    EXPECT_EQ(v.dict().keys(), (std::vector<std::string>{"z", "m"}));
    EXPECT_EQ(v["m"].intValue(), 3);
}

TEST(ValueTest, CopyIsDeepAndSelfAssignmentFromInsideIsSafe) {
    Value original = Value::object({{"inner", Value::object({{"n", 1}})}});
    Value copy = original;
    copy.entry("inner").entry("n") = 2;
    EXPECT_EQ(original["inner"]["n"].intValue(), 1);

    // Assigning a member of a value to the value itself must not read freed memory.
    Value nested = Value::array({Value::array({1, 2})});
    // The right side lives inside the left, so the element has to be taken out before the old
    // contents are released.
    nested = nested[0];
    EXPECT_EQ(nested, Value::array({1, 2}));
    Value dict = Value::object({{"k", Value::object({{"x", 1}})}});
    dict = dict["k"];
    EXPECT_EQ(dict["x"].intValue(), 1);
}

// Numbers compare by value across kinds, so true equals 1 and 1 equals 1.0, but text never equals
// a number. Absent and null differ. Dictionaries ignore key order and arrays do not.
TEST(ValueTest, EqualityComparesNumbersByValueAndDictionariesByContent) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(), Value::null());
    EXPECT_EQ(Value::object({{"a", 1}, {"b", 2}}), Value::object({{"b", 2}, {"a", 1}}));
    EXPECT_NE(Value::array({1, 2}), Value::array({2, 1}));
}

} // namespace
} // namespace foundation

/*
 * Tests for the foundation JSON reader and writer. A shared envelope value is written in the
 * pretty and compact styles and compared byte for byte, then parsed back to check that values,
 * number kinds and key order survive. Other cases feed single fragments and escapes to the parser.
 * They also check that the writer refuses values JSON has no form for, and that malformed or
 * overly nested text is refused with a message calling it invalid.
 */
#include "platform/foundation/Json.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace foundation {
namespace {

// One value that reaches many writer branches: an integer, a text containing a slash, nested
// arrays and objects, empty containers of both kinds, a text needing escapes, and non-ASCII keys
// and text. Each call builds a fresh copy, so tests can compare parsed results against it.
Value envelope() {
    return Value::object({
        {"code", 444},
        {"ssid", "ab/cd"},
        {"data", Value::object({
                     {"list", Value::array({1, 2.5, true, Value::null(), "say \"hi\"\n"})},
                     {"empty", Value(Dictionary{})},
                     {"none", Value::array({})},
                     {"名字", "张三"},
                 })},
    });
}

TEST(JsonTest, WritesThePrettyForm) {
    auto text = json::write(envelope(), json::Style::Pretty);
    ASSERT_TRUE(text.ok());
    // Pretty form uses a two-space indent per level and " : " between key and value. An empty
    // container still breaks its line, leaving a blank line between its brackets. The slash is
    // written escaped while non-ASCII text passes through as is.
    EXPECT_EQ(*text, "{\n"
                     "  \"code\" : 444,\n"
                     "  \"ssid\" : \"ab\\/cd\",\n"
                     "  \"data\" : {\n"
                     "    \"list\" : [\n"
                     "      1,\n"
                     "      2.5,\n"
                     "      true,\n"
                     "      null,\n"
                     "      \"say \\\"hi\\\"\\n\"\n"
                     "    ],\n"
                     "    \"empty\" : {\n"
                     "\n"
                     "    },\n"
                     "    \"none\" : [\n"
                     "\n"
                     "    ],\n"
                     "    \"名字\" : \"张三\"\n"
                     "  }\n"
                     "}");
    EXPECT_NE(text->find("\"code\" : 444"), std::string::npos);
}

TEST(JsonTest, WritesTheCompactForm) {
    auto text = json::write(envelope());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text,
              "{\"code\":444,\"ssid\":\"ab\\/cd\",\"data\":{\"list\":[1,2.5,true,null,\"say \\\"hi\\\"\\n\"],"
              "\"empty\":{},\"none\":[],\"名字\":\"张三\"}}");
    EXPECT_EQ(*json::write(Value("\x01\t\b\f\r\\")), "\"\\u0001\\t\\b\\f\\r\\\\\"");
    EXPECT_EQ(*json::write(Value()), "null");
}

TEST(JsonTest, RefusesWhatJsonCannotHold) {
    // Raw data has no JSON form, and NaN and infinity are not JSON numbers. The NaN sits inside an
    // array inside an object, so the refusal must come from deep in the tree.
    EXPECT_FALSE(json::write(Value(Data{1, 2})).ok());
    EXPECT_FALSE(json::write(Value::object({{"x", Value::array({std::nan("")})}})).ok());
    EXPECT_FALSE(json::write(Value(std::numeric_limits<double>::infinity())).ok());
}

TEST(JsonTest, ParseRoundTripsAndKeepsKeyOrder) {
    auto back = json::parse(*json::write(envelope(), json::Style::Pretty));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, envelope());
    // Keys come back in document order rather than sorted, as the z, a, m case below also shows.
    EXPECT_EQ(back->dict().keys(), (std::vector<std::string>{"code", "ssid", "data"}));
    EXPECT_EQ((*back)["data"].dict().keys(), (std::vector<std::string>{"list", "empty", "none", "名字"}));
    // Equality alone does not show the number kind, so 444 is checked to stay an integer and 2.5
    // to stay a real.
    EXPECT_TRUE((*back)["code"].isInteger());
    EXPECT_TRUE((*back)["data"]["list"][1].isReal());

    auto ordered = json::parse(R"({"z":1,"a":2,"m":3})");
    ASSERT_TRUE(ordered.ok());
    EXPECT_EQ(*json::write(*ordered), R"({"z":1,"a":2,"m":3})");
}

TEST(JsonTest, ParsesFragmentsAndEscapes) {
    struct Case {
        const char* text;
        Value expected;
    };
    const Case cases[] = {
        {"3", 3},
        {" -2.5 ", -2.5},
        {"\"x\"", "x"},
        {"null", Value::null()},
        {"true", true},
        {R"("\u00e9\ud83d\ude00\/")", "é😀/"},
        {"18446744073709551615", 18446744073709551615.0},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = json::parse(c.text);
        ASSERT_TRUE(v.ok()) << v.error().message;
        EXPECT_EQ(*v, c.expected);
        EXPECT_EQ(v->type(), c.expected.type());
    }
}

TEST(JsonTest, RejectsMalformedInput) {
    // 100000 unclosed brackets, and 600 balanced ones that exceed the nesting limit; the 100-deep
    // text below is accepted, so the limit lies between 100 and 600.
    const std::string deep(100000, '[');
    const std::string tooDeep = std::string(600, '[') + std::string(600, ']');
    const std::string cases[] = {
        "",     "   ",      "{",     R"({"a":})",  "[1,]", "{'a':1}", "nul",
        "{} x", "\"\xff\"", "1e400", R"({"a" 1})", deep,   tooDeep,
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        auto v = json::parse(text);
        ASSERT_FALSE(v.ok());
        EXPECT_NE(v.error().message.find("not a valid JSON text"), std::string::npos);
    }
    // The error locates the failure by byte: in {"a":} the stray '}' standing where a value
    // belongs is the sixth byte.
    EXPECT_NE(json::parse(R"({"a":})").error().message.find("byte 6"), std::string::npos);
    const std::string nested = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(json::parse(nested).ok());
}

} // namespace
} // namespace foundation

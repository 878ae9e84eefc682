/*
 * Checks format, a printf-style formatter that takes typed arguments and adds the %@ directive,
 * which writes any argument as its description. The cases fix how each directive reads an argument
 * of another type, how widths, precisions and length modifiers act, and that missing, extra or
 * unknown arguments and directives never crash but leave text out or copy it as written. check
 * runs a list of got and expected pairs, naming each failure by its index.
 */
#include "platform/foundation/Format.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace foundation {
namespace {

// An enum value, which %d prints as its number 444.
enum class Code { Auth = 444 };

struct Case {
    std::string got;
    std::string expected;
};

void check(std::initializer_list<Case> cases) {
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << i++);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(FormatTest, ObjectDirective) {
    const char* noText = nullptr;
    const std::string s = "abc";
    // Absent values (a default Value, nullptr, a null char pointer, an empty optional) print
    // "(null)", while Value::null() prints "<null>"; reals print shortest, "0.1" and "3"; arrays
    // and dictionaries print over several lines with four-space indent, quoting "a b" but not k;
    // Data prints hex in angle brackets; width counts characters, so the three-byte "中" gets four
    // spaces.
    check({
        {format("%@", Value()), "(null)"},
        {format("%@", nullptr), "(null)"},
        {format("%@", noText), "(null)"},
        {format("%@", std::optional<int>()), "(null)"},
        {format("%@", std::optional<int>(5)), "5"},
        {format("%@", Value::null()), "<null>"},
        {format("%@", Value(42)), "42"},
        {format("%@", 0.1), "0.1"},
        {format("%@", 3.0), "3"},
        {format("%@", true), "1"},
        {format("%@", s), "abc"},
        {format("%@", std::string_view("view")), "view"},
        {format("%@", "literal"), "literal"},
        {format("%@", Value::array({1, "a b"})), "(\n    1,\n    \"a b\"\n)"},
        {format("%@", Dictionary{{"k", 1}}), "{\n    k = 1;\n}"},
        {format("%@", Data{0xab, 0xcd}), "<abcd>"},
        {format("%@|", std::uint64_t{18446744073709551615ULL}), "18446744073709551615|"},
        {format("[%5@][%-4@]", "中", "ab"), "[    中][ab  ]"},
    });
}

TEST(FormatTest, IntegerDirectives) {
    // Without a modifier 5000000000 keeps its low 32 bits, 5000000000 − 4294967296 = 705032704; %u
    // of -1 gives 2^32 − 1; %hhd keeps 8 bits, 300 − 256 = 44; %hu keeps 16, 70000 − 65536 = 4464;
    // a star takes width or precision from the next argument, so "%.*d" with 3, 7 gives 007. Texts
    // are read by their leading number and 3.9 is cut to 3.
    check({
        {format("%d", 42), "42"},
        {format("%i", -7), "-7"},
        {format("%ld %li %lld %qd %zd", 5000000000LL, -1L, 7LL, 8, 9), "5000000000 -1 7 8 9"},
        // Without a length modifier an integer is 32 bits wide, as in C.
        {format("%d", 5000000000LL), "705032704"},
        {format("%u", -1), "4294967295"},
        {format("%lu", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {format("%hhd %hu", 300, 70000), "44 4464"},
        {format("%05d|%-5d|%+d|% d", 42, 42, 5, 5), "00042|42   |+5| 5"},
        {format("%*d|%-*d|%.*d", 5, 42, 4, 1, 3, 7), "   42|1   |007"},
        {format("%x %X %02x %02X %#x %o", 255, 255, std::uint8_t{0xab}, 10, 255, 8), "ff FF ab 0A 0xff 10"},
        {format("%d", Code::Auth), "444"},
        // Loose arguments read the way Value reads them.
        {format("%d", Value("12abc")), "12"},
        {format("%d", std::string("  -5")), "-5"},
        {format("%d", 3.9), "3"},
        {format("%d", true), "1"},
        {format("%d", Value()), "0"},
        {format("%c%c", 'O', 'K'), "OK"},
        {format("%C", 0x4E2D), "中"},
    });
}

TEST(FormatTest, RealDirectives) {
    // Precision rounds, 3.46 to one place giving 3.5; an integer and a text Value holding "2.5"
    // are read as reals.
    check({
        {format("%f", 1.5), "1.500000"},
        {format("%.2f", 3.14159), "3.14"},
        {format("%.1f", 3.46), "3.5"},
        {format("%8.3f|%-8.2f|", 3.14159, 2.0), "   3.142|2.00    |"},
        {format("%.*f", 2, 3.14159), "3.14"},
        {format("%f", 2), "2.000000"},
        {format("%.2f", Value("2.5")), "2.50"},
        {format("%e %g %g", 12345.0, 0.0001, 1e20), "1.234500e+04 0.0001 1e+20"},
        {format("%f-%f", 216.0, 252.5), "216.000000-252.500000"},
    });
}

TEST(FormatTest, TextDirectives) {
    const std::string s = "abc";
    // A precision with %s counts bytes but never splits a character: "中文" is six bytes, so .3 and
    // .4 give the first character and .2 gives nothing.
    check({
        {format("%s", s), "abc"},
        {format("%s", "lit"), "lit"},
        {format("%s", Value("val")), "val"},
        {format("%s", static_cast<const char*>(nullptr)), "(null)"},
        {format("%5s|%-5s|", "ab", "ab"), "   ab|ab   |"},
        {format("%.3s", "中文"), "中"},
        {format("%.2s", "中文"), ""}, // never half a character
        {format("%.4s", "中文"), "中"},
        {format("100%%"), "100%"},
        {format("%%d", 5), "%d"},
    });
}

TEST(FormatTest, Addresses) {
    int x = 0;
    auto shared = std::make_shared<int>(1);
    // %p writes "0x" and the address in hex; parsing the digits back must give the address of x.
    const std::string own = format("%p", &x);
    EXPECT_EQ(own.rfind("0x", 0), 0u);
    EXPECT_EQ(std::stoull(own.substr(2), nullptr, 16), reinterpret_cast<std::uintptr_t>(&x));
    // A shared_ptr prints the address it holds; a null pointer prints "0x0".
    EXPECT_EQ(format("%p", shared), format("%p", shared.get()));
    EXPECT_EQ(format("%p", reinterpret_cast<void*>(0x1234)), "0x1234");
    EXPECT_EQ(format("%p", static_cast<int*>(nullptr)), "0x0");
}

TEST(FormatTest, MismatchedArgumentsNeverCrash) {
    // A directive with no argument left writes nothing, extra arguments are dropped, unknown or
    // unfinished directives are copied as written, a null format gives empty text, and a huge
    // width stays within 4096 characters.
    check({
        {format("%@ and %d!", "a"), "a and !"},
        {format("%d"), ""},
        {format("%*d", 5), ""},
        {format("plain", 1, "two"), "plain"},
        {format("%k %y", 1), "%k %y"},
        {format("end %"), "end %"},
        {format("end %5"), "end %5"},
        {format("%l"), "%l"},
        {format(static_cast<const char*>(nullptr), 1), ""},
        {format("%999999999d", 1).size() <= 4096 ? "bounded" : "huge", "bounded"},
    });
}

TEST(FormatTest, LogLinesAsTheSystemWritesThem) {
    // Keys print in sorted order: account comes before password although given after it.
    const Value body = Value::object({{"password", "x"}, {"account", "a1"}});
    check({
        {format("HTTPS Request >>> %@\n%@", "https://127.0.0.1:8090/v2/login", body),
         "HTTPS Request >>> https://127.0.0.1:8090/v2/login\n{\n    account = a1;\n    password = x;\n}"},
        {format("socketDelagate--已连接主机:%@:%i", std::string("127.0.0.1"), 8007),
         "socketDelagate--已连接主机:127.0.0.1:8007"},
        {format("socketDelagate--已发送信息tag：%li", 444L), "socketDelagate--已发送信息tag：444"},
        {format("%ld分前", 5), "5分前"},
        {format("%@/%@.db", std::string("/data/Documents/12"), Value(12)), "/data/Documents/12/12.db"},
        {format(std::string("%@%@"), "http://127.0.0.1:8999/", "key"), "http://127.0.0.1:8999/key"},
    });
}

} // namespace
} // namespace foundation

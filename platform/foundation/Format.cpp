/*
 * Expands printf-style format strings against a list of FormatArg variants. formatArgs walks the
 * text, copies literal runs and parses each directive into a Directive (flags, width, precision,
 * length, conversion). It takes arguments strictly in order: first for any '*' width or precision,
 * then for the conversion itself. appendConversion reads the argument as integer bits, as a real
 * or as its "%@" text through integerBits, realValue or describe. It hands numeric forms to
 * snprintf through appendC and pads text forms itself. Widths and precisions are capped at
 * kMaxWidth both when written in the format and when taken from arguments.
 */
#include "platform/foundation/Format.h"

#include "platform/foundation/Text.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace foundation::detail {

namespace {

// Widths and precisions past this are typing mistakes; they must not allocate gigabytes.
constexpr int kMaxWidth = 4096;

// Merges several lambdas into one visitor so std::visit can pick a handler per alternative; the
// deduction guide on the next line lets it be built from a braced list of lambdas.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Reads the Value from either alternative that holds one, borrowed pointer or owned copy; callers
// check isValue first, since std::get throws bad_variant_access for any other alternative.
const Value& valueOf(const FormatArg& arg) {
    if (const auto* p = std::get_if<const Value*>(&arg)) return **p;
    return std::get<Value>(arg);
}

bool isValue(const FormatArg& arg) {
    return std::holds_alternative<const Value*>(arg) || std::holds_alternative<Value>(arg);
}

// Lowercase hex with a 0x prefix, e.g. address 255 gives "0xff" and null gives "0x0"; 32 bytes
// hold any 64-bit value with its prefix and terminator.
std::string hexAddress(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return buf;
}

// The "%@" form of any argument.
std::string describe(const FormatArg& arg) {
    // Values use their own describe; the catch-all lambda below exists only so the visit compiles
    // for the two Value alternatives already handled here.
    if (isValue(arg)) return valueOf(arg).describe();
    return std::visit(Overloaded{
                          [](NoObject) -> std::string { return "(null)"; },
                          [](std::string_view s) { return std::string(s); },
                          [](std::int64_t i) { return std::to_string(i); },
                          [](std::uint64_t u) { return std::to_string(u); },
                          [](double d) { return shortestDecimal(d); },
                          [](bool b) -> std::string { return b ? "1" : "0"; },
                          [](const void* p) { return hexAddress(p); },
                          [](const auto&) { return std::string(); },
                      },
                      arg);
}

// Avoids the undefined behaviour of an out-of-range cast: NaN gives 0, values at or above 2^63
// give INT64_MAX, those below -2^63 give INT64_MIN, and in-range values truncate toward zero, so
// 3.9 gives 3 and -3.9 gives -3.
std::int64_t clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

// The bits an integer directive reads; values out of the directive's width wrap as in C.
std::uint64_t integerBits(const FormatArg& arg) {
    // Texts are parsed with integerValueOfText, reals clamp through clampToInt64, pointers give
    // their address and no object gives 0; negative numbers keep their two's complement bits, so
    // -1 becomes all ones and narrowing later decides how many count.
    if (isValue(arg)) return static_cast<std::uint64_t>(valueOf(arg).integerValue());
    return std::visit(
        Overloaded{
            [](NoObject) -> std::uint64_t { return 0; },
            [](std::string_view s) { return static_cast<std::uint64_t>(integerValueOfText(s)); },
            [](std::int64_t i) { return static_cast<std::uint64_t>(i); },
            [](std::uint64_t u) { return u; },
            [](double d) { return static_cast<std::uint64_t>(clampToInt64(d)); },
            [](bool b) -> std::uint64_t { return b ? 1 : 0; },
            [](const void* p) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)); },
            [](const auto&) -> std::uint64_t { return 0; },
        },
        arg);
}

// Only texts, numbers and bools convert; no object, pointers and the Value alternatives not caught
// above fall to the catch-all and give 0.0.
double realValue(const FormatArg& arg) {
    if (isValue(arg)) return valueOf(arg).doubleValue();
    return std::visit(Overloaded{
                          [](std::string_view s) { return doubleValueOfText(s); },
                          [](std::int64_t i) { return static_cast<double>(i); },
                          [](std::uint64_t u) { return static_cast<double>(u); },
                          [](double d) { return d; },
                          [](bool b) { return b ? 1.0 : 0.0; },
                          [](const auto&) { return 0.0; },
                      },
                      arg);
}

// How many bits of an integer argument a directive reads: Char for hh, Short for h, Int by
// default, Long for l, ll, q, z, t, j and L.
enum class Length { Char, Short, Int, Long };

// Keeps the low bits for the length and sign-extends them as C's varargs would, e.g. bits 0xFF
// with Char give -1, and 0x100000005 with Int gives 5.
std::int64_t narrowSigned(std::uint64_t bits, Length length) {
    switch (length) {
    case Length::Char:
        return static_cast<signed char>(bits);
    case Length::Short:
        return static_cast<short>(bits);
    case Length::Int:
        return static_cast<int>(bits);
    case Length::Long:
        return static_cast<std::int64_t>(bits);
    }
    return 0;
}

// Keeps only the low bits, so -1 read with Char gives 255 and with Int gives 4294967295.
std::uint64_t narrowUnsigned(std::uint64_t bits, Length length) {
    switch (length) {
    case Length::Char:
        return static_cast<unsigned char>(bits);
    case Length::Short:
        return static_cast<unsigned short>(bits);
    case Length::Int:
        return static_cast<unsigned int>(bits);
    case Length::Long:
        return bits;
    }
    return 0;
}

// One parsed directive; width and precision are -1 when absent, and flags keeps the flag
// characters in the order written, which cDirective copies back unchanged.
struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::Int;
    char conversion = 0;

    bool leftAlign() const { return flags.find('-') != std::string::npos; }

    // The C directive for snprintf, with the given length modifier and conversion.
    std::string cDirective(const char* lengthModifier, char c) const {
        // Rebuilds the directive with an explicit length modifier so snprintf gets exactly the
        // type passed, e.g. flags "-0", width 8, precision 3 with "ll" and 'd' give "%-08.3lld".
        std::string s = "%" + flags;
        if (width >= 0) s += std::to_string(width);
        if (precision >= 0) s += "." + std::to_string(precision);
        return s + lengthModifier + c;
    }
};

// Tries a 128-byte stack buffer first; snprintf returns the full length needed, so on overflow the
// call is repeated into n+1 bytes (room for the terminator) and only n bytes are appended; a
// negative return appends nothing.
template <class T> void appendC(std::string& out, const std::string& directive, T value) {
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, directive.c_str(), value);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<std::size_t>(n));
        return;
    }
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), directive.c_str(), value);
    out.append(big.data(), static_cast<std::size_t>(n));
}

// The platform writes reals with "." whatever the C locale says.
void appendReal(std::string& out, const std::string& directive, double value) {
    // Remembers where this number starts so the search for the locale's decimal point cannot touch
    // earlier text; only its first occurrence is replaced, and strlen allows a separator of
    // several bytes.
    const std::size_t start = out.size();
    appendC(out, directive, value);
    const char* point = std::localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0) {
        const std::size_t at = out.find(point, start);
        if (at != std::string::npos) out.replace(at, std::strlen(point), ".");
    }
}

// Spaces go on the left unless the '-' flag is set; length comes from the caller because %@
// measures UTF-16 units and %C counts one character; no width pads nothing, and text longer than
// the width is never cut here.
void appendPadded(std::string& out, const std::string& text, std::size_t length, const Directive& directive) {
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t pad = width > length ? width - length : 0;
    if (!directive.leftAlign()) out.append(pad, ' ');
    out += text;
    if (directive.leftAlign()) out.append(pad, ' ');
}

// At most `limit` bytes of a text, ending on a code point boundary.
std::string truncateBytes(const std::string& s, std::size_t limit) {
    // Stops before the first code point that would cross the limit, so a multi-byte character is
    // dropped whole, e.g. "aé" (3 bytes) with limit 2 gives "a".
    if (s.size() <= limit) return s;
    std::size_t end = 0;
    for (text::CodePoint cp : text::CodePoints(s)) {
        if (cp.offset + cp.size > limit) break;
        end = cp.offset + cp.size;
    }
    return s.substr(0, end);
}

// Text-like conversions pad themselves; numeric ones leave flags, width and precision to snprintf
// through the rebuilt C directive. A conversion not listed appends nothing.
void appendConversion(std::string& out, const Directive& directive, const FormatArg& arg) {
    const char c = directive.conversion;
    switch (c) {
    // %@ pads by UTF-16 length and ignores precision.
    case '@': {
        const std::string s = describe(arg);
        appendPadded(out, s, text::utf16Length(s), directive);
        return;
    }
    case 's':
    case 'S': {
        std::string s = describe(arg);
        // Precision limits bytes as in C, but never splits a code point.
        if (directive.precision >= 0) s = truncateBytes(s, static_cast<std::size_t>(directive.precision));
        appendPadded(out, s, s.size(), directive);
        return;
    }
    case 'd':
    case 'i':
    case 'D': {
        // %D reads 64 bits whatever modifier precedes it; every signed value is passed as long
        // long, which is why the rebuilt directive always says ll.
        const Length length = c == 'D' ? Length::Long : directive.length;
        appendC(out, directive.cDirective("ll", 'd'),
                static_cast<long long>(narrowSigned(integerBits(arg), length)));
        return;
    }
    case 'u':
    case 'U':
    case 'o':
    case 'O':
    case 'x':
    case 'X': {
        // U and O are the long forms of u and o: they read 64 bits and are printed as plain u and
        // o.
        const bool longForm = c == 'U' || c == 'O';
        const char cc = c == 'U' ? 'u' : c == 'O' ? 'o' : c;
        const auto v = narrowUnsigned(integerBits(arg), longForm ? Length::Long : directive.length);
        appendC(out, directive.cDirective("ll", cc), static_cast<unsigned long long>(v));
        return;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // Reals keep their own conversion with no length modifier, since a double matches %f and
        // its kin; any modifier written is dropped here.
        appendReal(out, directive.cDirective("", c), realValue(arg));
        return;
    case 'c': {
        // %c takes only the low byte of the argument.
        const char byte = static_cast<char>(static_cast<unsigned char>(integerBits(arg)));
        appendPadded(out, std::string(1, byte), 1, directive);
        return;
    }
    case 'C': {
        std::string s;
        // The mask keeps 21 bits, the span code points can occupy; padding counts the result as
        // one character even when it is several UTF-8 bytes.
        text::appendUtf8(s, static_cast<char32_t>(integerBits(arg) & 0x1FFFFF));
        appendPadded(out, s, 1, directive);
        return;
    }
    case 'p': {
        // The argument is read as integer bits and shown through hexAddress, so precision and the
        // 0 flag do not apply.
        const std::string s =
            hexAddress(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(integerBits(arg))));
        appendPadded(out, s, s.size(), directive);
        return;
    }
    default:
        return;
    }
}

bool isConversion(char c) {
    // strchr also matches the terminator, so the zero check keeps the end of the string from
    // counting as a conversion.
    return c != 0 && std::strchr("@sSdiDuUoOxXfFeEgGaAcCp", c) != nullptr;
}

} // namespace

// A null format gives an empty text; arguments are consumed once each, left to right.
std::string formatArgs(const char* fmt, const FormatArg* args, std::size_t count) {
    std::string out;
    if (!fmt) return out;
    std::size_t next = 0;
    // Returns null once the list is used up, which makes a missing argument harmless.
    const auto takeArg = [&]() -> const FormatArg* { return next < count ? &args[next++] : nullptr; };
    // A '*' argument is read as integer bits and clamped to ±kMaxWidth, e.g. 100000 becomes 4096
    // and -7 stays -7.
    const auto takeInt = [&]() -> std::optional<int> {
        const FormatArg* a = takeArg();
        if (!a) return std::nullopt;
        const auto v = static_cast<std::int64_t>(integerBits(*a));
        return static_cast<int>(std::clamp<std::int64_t>(v, -kMaxWidth, kMaxWidth));
    };

    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            // Copies the literal run up to the next '%' or the end in one append.
            const char* q = std::strchr(p, '%');
            if (!q) q = p + std::strlen(p);
            out.append(p, static_cast<std::size_t>(q - p));
            p = q;
            continue;
        }
        const char* start = p++;
        // %% prints one per cent sign and takes no argument.
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        Directive directive;
        while (*p && std::strchr("-+ #0", *p))
            directive.flags += *p++;
        if (*p == '*') {
            ++p;
            if (auto w = takeInt()) {
                // A negative '*' width means left alignment as in C: -5 adds the '-' flag and
                // width 5; with no argument left the width stays absent.
                if (*w < 0) directive.flags += '-';
                directive.width = std::abs(*w);
            }
        } else {
            while (*p >= '0' && *p <= '9')
                directive.width = std::min(std::max(directive.width, 0) * 10 + (*p++ - '0'), kMaxWidth);
        }
        if (*p == '.') {
            ++p;
            // A '.' with no digits means precision 0, as in C.
            directive.precision = 0;
            if (*p == '*') {
                ++p;
                const auto prec = takeInt();
                // A negative or missing '*' precision counts as none.
                directive.precision = prec && *prec >= 0 ? *prec : -1;
            } else {
                while (*p >= '0' && *p <= '9')
                    directive.precision = std::min(directive.precision * 10 + (*p++ - '0'), kMaxWidth);
            }
        }
        // hh and ll are tried before h and l so the two-letter forms win; reading p[1] is in
        // bounds because p[0] matched a letter, not the terminator.
        if (p[0] == 'h' && p[1] == 'h') {
            directive.length = Length::Char;
            p += 2;
        } else if (*p == 'h') {
            directive.length = Length::Short;
            ++p;
        } else if (p[0] == 'l' && p[1] == 'l') {
            directive.length = Length::Long;
            p += 2;
        } else if (*p && std::strchr("lqztjL", *p)) {
            directive.length = Length::Long;
            ++p;
        }
        if (!isConversion(*p)) {
            // Not a directive this program knows: show it rather than guess.
            if (*p) ++p;
            // Everything from the '%' through the offending character is copied, so "%5y" prints
            // as is and a trailing "%" prints as "%".
            out.append(start, static_cast<std::size_t>(p - start));
            continue;
        }
        directive.conversion = *p++;
        // A directive with no argument left prints nothing.
        if (const FormatArg* arg = takeArg()) appendConversion(out, directive, *arg);
    }
    return out;
}

} // namespace foundation::detail

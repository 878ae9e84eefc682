/*
 * Converts between UTF-8 texts and the UTF-16 positions the screens count in, decoding one code
 * point at a time with decode(), on which CodePoints and most helpers here build. Each offset
 * translation walks the text from its start, so its cost grows with the text's length. Grapheme
 * and line boundaries run ICU break iterators over a UTF-16 copy and map each boundary back to a
 * byte offset through a table built alongside it. The remaining helpers validate and encode UTF-8,
 * print and parse ranges, trim white space and lower ASCII capitals.
 */
#include "platform/foundation/Text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace foundation::text {

namespace {

bool inRange(unsigned char c, unsigned char lo, unsigned char hi) {
    return c >= lo && c <= hi;
}

// Walks the text and calls visit(codePoint, utf16Offset) for each code point.
template <class Visit> void walk(std::string_view text, Visit&& visit) {
    // units counts the UTF-16 units before the current code point; the visitor returns false to
    // stop early, which the offset lookups use to end at the first code point past their target.
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        // Before the end, decode always takes at least one byte (an invalid byte reads as a
        // one-unit U+FFFD), so the loop always advances.
        const CodePoint cp = decode(text, offset);
        if (!visit(cp, units)) return;
        units += cp.utf16Length();
        offset += cp.size;
    }
}

// Byte offset of the code point boundary at a UTF-16 offset, rounded down or up when the
// offset falls between the halves of a surrogate pair; the text's size past the end.
std::size_t byteOffsetAt(std::string_view text, std::size_t unit, bool roundUp) {
    // Starts at the text's size, so a unit at or past the end gives the size. Example with "a", a
    // four-byte code point, then "b" (units 0, 1 to 2, 3; bytes 0, 1 to 4, 5): unit 2 falls
    // between the halves of the pair and gives byte 1 rounded down or 5 rounded up, while unit 3
    // gives 5 either way.
    std::size_t result = text.size();
    walk(text, [&](const CodePoint& cp, std::size_t units) {
        if (units + cp.utf16Length() <= unit) return true;
        result = units == unit || !roundUp ? cp.offset : cp.offset + cp.size;
        return false;
    });
    return result;
}

std::size_t utf16OffsetAt(std::string_view text, std::size_t byte, bool roundUp) {
    // The mirror of byteOffsetAt: in the same text, byte 2 lies inside the four-byte sequence and
    // gives unit 1 rounded down or 3 rounded up; a byte past the end gives the full UTF-16 length.
    std::size_t result = utf16Length(text);
    walk(text, [&](const CodePoint& cp, std::size_t units) {
        if (cp.offset + cp.size <= byte) return true;
        result = cp.offset == byte || !roundUp ? units : units + cp.utf16Length();
        return false;
    });
    return result;
}

// The text in UTF-16 with the byte offset of every unit, and of the end.
struct Utf16Map {
    std::u16string units;
    // One entry per unit plus one for the end, so any boundary ICU reports, from 0 to the unit
    // count, indexes it; both halves of a surrogate pair map to the pair's first byte.
    std::vector<std::size_t> byteOffsets;
};

Utf16Map mapToUtf16(std::string_view text) {
    Utf16Map map;
    map.units.reserve(text.size());
    map.byteOffsets.reserve(text.size() + 1);
    for (CodePoint cp : CodePoints(text)) {
        // Subtracting 0x10000 leaves 20 bits, split into a high unit (D800 plus the top ten) and a
        // low one (DC00 plus the bottom ten): U+1F600 gives D83D DE00.
        if (cp.value >= 0x10000) {
            const char32_t v = cp.value - 0x10000;
            map.units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            map.units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
            map.byteOffsets.push_back(cp.offset);
            map.byteOffsets.push_back(cp.offset);
        } else {
            map.units.push_back(static_cast<char16_t>(cp.value));
            map.byteOffsets.push_back(cp.offset);
        }
    }
    map.byteOffsets.push_back(text.size());
    return map;
}

// The fallback boundaries: every code point's start, then the text's size.
std::vector<std::size_t> codePointBoundaries(std::string_view text) {
    std::vector<std::size_t> out;
    for (CodePoint cp : CodePoints(text))
        out.push_back(cp.offset);
    out.push_back(text.size());
    return out;
}

} // namespace

CodePoint decode(std::string_view text, std::size_t offset) {
    CodePoint cp;
    // Clamped so that the end-of-text CodePoint, with size 0, has the text's size as its offset;
    // the CodePoints end iterator compares against exactly that.
    cp.offset = std::min(offset, text.size());
    if (offset >= text.size()) return cp;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        cp.value = lead;
        cp.size = 1;
        return cp;
    }
    // The well-formed ranges of UTF-8: the second byte's range depends on the lead byte,
    // which rules out overlong forms, surrogates and values past U+10FFFF.
    std::size_t length = 0;
    // lo and hi bound the second byte only; later bytes always take 80 to BF. Example: E0 needs A0
    // to BF next, so the overlong E0 80 80 stops after its lead.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    char32_t value = 0;
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
        value = lead & 0x1F;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    }
    // taken counts the bytes consumed; the first out-of-range or missing byte stops the loop, and
    // the bytes so far form one U+FFFD. Example: E2 82 41 reads as U+FFFD of size 2, then "A".
    std::size_t taken = 1;
    if (length > 0) {
        for (; taken < length && offset + taken < text.size(); ++taken) {
            const unsigned char c = byte(taken);
            if (!inRange(c, taken == 1 ? lo : 0x80, taken == 1 ? hi : 0xBF)) break;
            value = (value << 6) | (c & 0x3F);
        }
    }
    cp.size = taken;
    // A lead outside every range (80 to C1, F5 to FF) has length 0 and reads as a one-byte U+FFFD.
    if (length > 0 && taken == length) {
        cp.value = value;
    } else {
        cp.value = kReplacementCharacter;
        cp.valid = false;
    }
    return cp;
}

// Accepts the same byte ranges decode() checks, so a text that passes decodes without any U+FFFD
// from bad bytes; an empty text is valid.
bool isValidUtf8(std::string_view text) {
    // The ranges of decode(), inline: every decrypted frame and payload passes here, most of
    // it ASCII (taken eight bytes at a time) and the rest mostly three-byte Chinese.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const auto continuation = [&](std::size_t at) { return (p[at] & 0xC0) == 0x80; };
    std::size_t i = 0;
    while (i < size) {
        // Words of eight bytes with no high bit set are skipped whole; the first word with one
        // breaks out with i at that word's start, one sequence is checked, and the next outer pass
        // resumes the word scan.
        for (std::uint64_t word; i + 8 <= size; i += 8) {
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ull) break;
        }
        // The text ended inside the fast scan.
        if (i == size) break;
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
        } else if (inRange(lead, 0xC2, 0xDF)) {
            // i + 1 >= size rejects a sequence cut off by the end before its continuation byte is
            // read.
            if (i + 1 >= size || !continuation(i + 1)) return false;
            i += 2;
        } else if (inRange(lead, 0xE0, 0xEF)) {
            // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
            if (i + 2 >= size || !inRange(p[i + 1], lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) ||
                !continuation(i + 2))
                return false;
            i += 3;
        } else if (inRange(lead, 0xF0, 0xF4)) {
            // No overlong forms (F0 80..8F) and nothing past U+10FFFF (F4 90..).
            if (i + 3 >= size || !inRange(p[i + 1], lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) ||
                !continuation(i + 2) || !continuation(i + 3))
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

void appendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values past U+10FFFF have no UTF-8 form and are written as U+FFFD (EF BF BD).
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Example: 0x1F600 gives F0 9F 98 80.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Each invalid sequence counts one unit, as decode reads it as U+FFFD.
std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (CodePoint cp : CodePoints(text))
        units += cp.utf16Length();
    return units;
}

Range byteRange(std::string_view text, Range utf16) {
    // Saturates at SIZE_MAX rather than wrapping when location plus length overflows, so such a
    // range clamps to the text's end.
    const std::size_t end = utf16.length > SIZE_MAX - utf16.location ? SIZE_MAX : utf16.end();
    const std::size_t first = byteOffsetAt(text, utf16.location, false);
    // An empty range is a caret: it stays empty, before the code point it fell into.
    const std::size_t last = utf16.length == 0 ? first : std::max(first, byteOffsetAt(text, end, true));
    return {first, last - first};
}

Range utf16Range(std::string_view text, Range bytes) {
    const std::size_t end = bytes.length > SIZE_MAX - bytes.location ? SIZE_MAX : bytes.end();
    // Byte range {2, 1} in the same text: location 2 rounds down to unit 1 and end 3 rounds up to
    // unit 3, giving {1, 2}.
    const std::size_t first = utf16OffsetAt(text, bytes.location, false);
    const std::size_t last = bytes.length == 0 ? first : std::max(first, utf16OffsetAt(text, end, true));
    return {first, last - first};
}

std::string substring(std::string_view text, Range utf16) {
    const Range bytes = byteRange(text, utf16);
    // byteRange has already clamped both ends to the text, so substr stays in bounds.
    return std::string(text.substr(bytes.location, bytes.length));
}

std::u16string toUtf16(std::string_view text) {
    std::u16string units;
    // Reserving the byte count is always enough: each code point takes at least as many bytes as
    // units.
    units.reserve(text.size());
    for (CodePoint cp : CodePoints(text)) {
        if (cp.value >= 0x10000) {
            const char32_t v = cp.value - 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp.value));
        }
    }
    return units;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // A high surrogate combines only when a low one follows directly: D83D DE00 gives 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, u); // a lone surrogate turns into U+FFFD there
        }
    }
    return out;
}

namespace {

enum class BreakKind { Grapheme, Line };

// Byte offsets of the boundaries an ICU break iterator of that kind finds, from 0 to the
// text's size; every code point's without ICU.
std::vector<std::size_t> icuBoundaries(std::string_view text, BreakKind kind) {
    // ICU reports UTF-16 offsets, so the text is converted along with the byte offset of each unit
    // to translate them back.
    const Utf16Map map = mapToUtf16(text);
    // ICU takes int32_t lengths; a longer text falls back to code point boundaries.
    if (map.units.size() > static_cast<std::size_t>(INT32_MAX)) return codePointBoundaries(text);

    // Making a break iterator loads rule data; one of each kind per thread is kept for
    // layout's sake.
    const auto make = [](BreakKind k) {
        // The root locale gives the locale-independent Unicode rules; a failure to load them
        // yields null and the code point fallback below.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            k == BreakKind::Line
                ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status)
                : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(it) : nullptr;
    };
    // thread_local because a break iterator holds its text and position and cannot be shared
    // across threads; each is made at its thread's first call.
    thread_local std::unique_ptr<icu::BreakIterator> graphemes = make(BreakKind::Grapheme);
    thread_local std::unique_ptr<icu::BreakIterator> lines = make(BreakKind::Line);
    icu::BreakIterator* iterator = kind == BreakKind::Line ? lines.get() : graphemes.get();
    if (!iterator) return codePointBoundaries(text);

    // Aliases map.units without copying it, so the iterator must drop that text before map is
    // destroyed, hence the reset below.
    const icu::UnicodeString alias(false, map.units.data(), static_cast<int32_t>(map.units.size()));
    iterator->setText(alias);
    std::vector<std::size_t> out;
    // Every boundary lies from 0 to the unit count, and byteOffsets has one more entry than there
    // are units, so the lookup stays in range.
    for (int32_t b = iterator->first(); b != icu::BreakIterator::DONE; b = iterator->next())
        out.push_back(map.byteOffsets[static_cast<std::size_t>(b)]);
    // Leave no reference to the local buffer behind.
    static const icu::UnicodeString empty;
    iterator->setText(empty);
    // Ensures the list ends at the text's size even when the iteration gave nothing.
    if (out.empty() || out.back() != text.size()) out.push_back(text.size());
    return out;
}

} // namespace

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    return icuBoundaries(text, BreakKind::Grapheme);
}

std::vector<std::size_t> lineBreakBoundaries(std::string_view text) {
    return icuBoundaries(text, BreakKind::Line);
}

// The boundaries always hold 0 and the size, so an empty text gives one entry and a count of 0; a
// flag of two four-byte regional indicators gives {0, 8} and a count of 1.
std::size_t graphemeCount(std::string_view text) {
    return graphemeBoundaries(text).size() - 1;
}

std::string stringFromRange(Range range) {
    return "{" + std::to_string(range.location) + ", " + std::to_string(range.length) + "}";
}

Range rangeFromString(std::string_view text) {
    // Numbers not found stay 0: "{7}" reads {7, 0}, "" reads {0, 0}.
    std::size_t numbers[2] = {0, 0};
    std::size_t found = 0;
    for (std::size_t i = 0; i < text.size() && found < 2;) {
        // Every non-digit is skipped, signs included, so "-5, 2" reads {5, 2}.
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        // Saturates rather than wraps on absurdly long digit runs.
        constexpr std::size_t kMax = static_cast<std::size_t>(-1);
        std::size_t value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            const auto digit = static_cast<std::size_t>(text[i] - '0');
            // The test tells whether value * 10 + digit would pass kMax, made before multiplying.
            value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
        }
        numbers[found++] = value;
    }
    return {numbers[0], numbers[1]};
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
    // Unicode's White_Space property is exactly that set.
    std::size_t begin = text.size(), end = 0;
    for (const auto cp : CodePoints(text)) {
        // Invalid bytes decode as U+FFFD, which is not white space, so they are kept.
        if (u_isUWhiteSpace(static_cast<UChar32>(cp.value))) continue;
        begin = std::min(begin, cp.offset);
        end = cp.offset + cp.size;
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string asciiLowercase(std::string_view text) {
    // Bytes 0x80 and up never fall in A to Z, so UTF-8 sequences pass through unchanged.
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

} // namespace foundation::text

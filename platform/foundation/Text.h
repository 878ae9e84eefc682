#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::text {

// Texts are UTF-8 everywhere in this program, but the screens count and select in UTF-16
// units, as the platform's strings do (a nickname of 2 to 16 units, the cursor of a text
// view, the match ranges of a regular expression). These helpers translate between the two.
//
// Invalid UTF-8 never stops them: each ill-formed sequence (its maximal subpart) reads as
// one U+FFFD, one UTF-16 unit long.

// A stretch of a text: UTF-16 units or bytes, as the function says.
struct Range {
    std::size_t location = 0;
    std::size_t length = 0;
    std::size_t end() const { return location + length; }
    bool operator==(const Range&) const = default;
};

// The platform's text form of a range, "{3, 1}", used where a range lives in a collection
// (as a dictionary key, say). Reading it back takes the first two numbers found; what is
// missing reads as 0.
std::string stringFromRange(Range range);
Range rangeFromString(std::string_view text);

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One decoded code point and where its bytes are.
struct CodePoint {
    char32_t value = 0;
    std::size_t offset = 0; // byte offset of its first byte
    std::size_t size = 0;   // byte count, 0 at the end of the text
    bool valid = true;      // false for an ill-formed sequence, read as U+FFFD
    std::size_t utf16Length() const { return value >= 0x10000 ? 2 : 1; }
};

// The code point that starts at a byte offset (size 0 at or past the end).
CodePoint decode(std::string_view text, std::size_t offset);

// Code points in order, for text layout: `for (CodePoint cp : CodePoints(text))`.
class CodePoints {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CodePoint;
        using difference_type = std::ptrdiff_t;
        using pointer = const CodePoint*;
        using reference = const CodePoint&;

        Iterator() = default;
        Iterator(std::string_view text, std::size_t offset) : m_text(text), m_current(decode(text, offset)) {}
        const CodePoint& operator*() const { return m_current; }
        const CodePoint* operator->() const { return &m_current; }
        Iterator& operator++() {
            m_current = decode(m_text, m_current.offset + m_current.size);
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return m_current.offset == other.m_current.offset; }

    private:
        std::string_view m_text;
        CodePoint m_current;
    };

    explicit CodePoints(std::string_view text) : m_text(text) {}
    Iterator begin() const { return Iterator(m_text, 0); }
    Iterator end() const { return Iterator(m_text, m_text.size()); }

private:
    std::string_view m_text;
};

bool isValidUtf8(std::string_view text);
// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values past U+10FFFF).
void appendUtf8(std::string& out, char32_t codePoint);

// Length in UTF-16 units.
std::size_t utf16Length(std::string_view text);

// UTF-16 range to byte range and back. Ranges are clamped to the text; a boundary inside a
// code point (between the halves of a surrogate pair, inside a UTF-8 sequence) widens the
// range to take the whole code point, so a code point is never split; an empty range (a
// caret) stays empty and moves to the start of that code point.
Range byteRange(std::string_view text, Range utf16);
Range utf16Range(std::string_view text, Range bytes);
// The part of a text within a UTF-16 range (clamped and widened as above).
std::string substring(std::string_view text, Range utf16);

std::u16string toUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);

// Byte offsets of the boundaries between user-perceived characters (grapheme clusters:
// a flag, a family emoji, a letter with its accents), from 0 to the text's size included.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);
std::size_t graphemeCount(std::string_view text);
// Byte offsets where a line may end (after them), as the Unicode line-breaking rules allow:
// not inside a number or a word, not before closing punctuation; from 0 to the size.
std::vector<std::size_t> lineBreakBoundaries(std::string_view text);

// The text without the white space and line ends at either end, as the platform's
// whitespace-and-newline set has them: the space separators (U+0020, U+00A0, U+3000 ...),
// the tab, the line ends U+000A to U+000D, U+0085, U+2028 and U+2029.
std::string trimWhitespaceAndNewlines(std::string_view text);

// The text with its ASCII capitals A to Z lowered; every other byte, UTF-8's included, stays.
// For the names that compare without case: schemes, media types, file extensions.
std::string asciiLowercase(std::string_view text);

} // namespace foundation::text

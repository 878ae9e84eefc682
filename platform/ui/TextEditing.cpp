#include "platform/ui/TextEditing.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace ui::textediting {

namespace {
icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}
} // namespace

std::size_t utf16Length(std::string_view text) {
    return static_cast<std::size_t>(toUnicode(text).length());
}

TextRange clamp(std::string_view text, TextRange range) {
    const std::size_t n = utf16Length(text);
    const std::size_t location = std::min(range.location, n);
    return {location, std::min(range.length, n - location)};
}

std::string replace(std::string_view text, TextRange range, std::string_view replacement) {
    icu::UnicodeString s = toUnicode(text);
    const TextRange r = clamp(text, range);
    s.replace(static_cast<int32_t>(r.location), static_cast<int32_t>(r.length), toUnicode(replacement));
    return toUtf8(s);
}

TextRange characterBefore(std::string_view text, std::size_t position) {
    const icu::UnicodeString s = toUnicode(text);
    const auto pos =
        static_cast<int32_t>(std::min<std::size_t>(position, static_cast<std::size_t>(s.length())));
    if (pos == 0) return {0, 0};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return {static_cast<std::size_t>(pos - 1), 1};
    it->setText(s);
    const int32_t start = it->preceding(pos);
    const int32_t from = start == icu::BreakIterator::DONE ? pos - 1 : start;
    return {static_cast<std::size_t>(from), static_cast<std::size_t>(pos - from)};
}

std::vector<std::string> characters(std::string_view text) {
    const icu::UnicodeString s = toUnicode(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::vector<std::string> out;
    if (U_FAILURE(status)) return {std::string(text)};
    it->setText(s);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        out.push_back(toUtf8(icu::UnicodeString(s, start, end - start)));
    return out;
}

std::string bullets(std::string_view text) {
    std::string out;
    for (std::size_t i = 0, n = characters(text).size(); i < n; ++i)
        out += "\u2022";
    return out;
}

} // namespace ui::textediting

#include "circle/ILRegularExpressionManager.h"

#include "platform/foundation/RegularExpression.h"

namespace school {

namespace {

using foundation::RegularExpression;
namespace text = foundation::text;

constexpr unsigned kLinkOptions =
    RegularExpression::CaseInsensitive | RegularExpression::DotMatchesLineSeparators;

MatchedItems matchedItems(const char* pattern, std::string_view string) {
    MatchedItems items;
    const auto re = RegularExpression::cached(pattern, kLinkOptions);
    if (!re) return items;
    const std::u16string units = text::toUtf16(string);
    for (const auto& match : re->matches(units)) {
        const TextRange r = match.range();
        items.push_back({text::stringFromRange(r),
                         text::toUtf8(std::u16string_view(units).substr(r.location, r.length))});
    }
    return items;
}

} // namespace

std::optional<std::vector<TextRange>>
ILRegularExpressionManager::itemIndexesWithPattern(std::string_view pattern, std::string_view string) {
    const auto re = RegularExpression::cached(pattern, RegularExpression::CaseInsensitive);
    if (!re) return std::nullopt;
    std::vector<TextRange> ranges;
    for (const auto& match : re->matches(string))
        ranges.push_back(match.range());
    return ranges;
}

MatchedItems ILRegularExpressionManager::matchMobileLink(std::string_view string) {
    return matchedItems(kMobilePattern, string);
}

MatchedItems ILRegularExpressionManager::matchWebLink(std::string_view string) {
    return matchedItems(kWebLinkPattern, string);
}

EmotionText ILRegularExpressionManager::emotionText(std::string_view raw) {
    EmotionText out;
    const auto tokens = itemIndexesWithPattern(kEmotionPattern, raw).value_or(std::vector<TextRange>{});
    if (tokens.empty()) {
        out.shown = raw;
        return out;
    }
    out.shown = replaceCharactersAtIndexes(raw, tokens, " ");
    out.names = itemsForPattern(raw, kEmotionPattern, 1).value_or(std::vector<std::string>{});
    for (const auto& placeholder : offsetRangesInArrayBy(tokens, 1))
        out.placeholders.push_back(text::rangeFromString(placeholder));
    return out;
}

std::string replaceCharactersAtIndexes(std::string_view string, const std::vector<TextRange>& ranges,
                                       std::string_view replacement) {
    if (ranges.empty()) return std::string(string);
    const std::u16string with = text::toUtf16(replacement);
    const std::u16string original = text::toUtf16(string);
    std::u16string copy;
    copy.reserve(original.size());
    // Built forwards from the original: what lies between the ranges, then the replacement.
    std::size_t done = 0;
    for (const TextRange& r : ranges) {
        if (r.location < done || r.location > original.size()) continue;
        copy.append(original, done, r.location - done);
        copy += with;
        done = std::min(r.end(), original.size());
    }
    copy.append(original, done, std::u16string::npos);
    return text::toUtf8(copy);
}

std::optional<std::vector<std::string>> itemsForPattern(std::string_view string, std::string_view pattern,
                                                        std::size_t captureGroupIndex) {
    const auto re = RegularExpression::cached(pattern, RegularExpression::CaseInsensitive);
    if (!re) return std::nullopt;
    const std::u16string units = text::toUtf16(string);
    std::vector<std::string> items;
    for (const auto& match : re->matches(units)) {
        if (captureGroupIndex >= match.groups.size()) return std::nullopt;
        const auto& group = match.groups[captureGroupIndex];
        items.push_back(group
                            ? text::toUtf8(std::u16string_view(units).substr(group->location, group->length))
                            : std::string());
    }
    return items;
}

std::vector<std::string> offsetRangesInArrayBy(const std::vector<TextRange>& ranges, std::size_t length) {
    std::vector<std::string> out;
    out.reserve(ranges.size());
    // What the ranges before took away (it may be negative: placeholders longer than them).
    std::ptrdiff_t shift = 0;
    for (const TextRange& r : ranges) {
        const std::ptrdiff_t location = static_cast<std::ptrdiff_t>(r.location) - shift;
        out.push_back(
            text::stringFromRange({static_cast<std::size_t>(std::max<std::ptrdiff_t>(location, 0)), length}));
        shift += static_cast<std::ptrdiff_t>(r.length) - static_cast<std::ptrdiff_t>(length);
    }
    return out;
}

} // namespace school

/*
 * Finds emoticon tokens, mobile numbers and web links in post text with cached regular
 * expressions. Cheap prefilters skip the expression when a text cannot match. Emoticon parsing
 * turns each token into one blank and records each blank's range in the shown text and each
 * token's name, so a layout can reserve room and draw the pictures there. Most functions convert
 * to UTF-16 before matching, so their ranges count UTF-16 units, and convert matched text back to
 * UTF-8.
 */
#include "circle/ILRegularExpressionManager.h"

#include "platform/foundation/RegularExpression.h"

#include <algorithm>

namespace school {

namespace {

using foundation::RegularExpression;
namespace text = foundation::text;

// Link and mobile patterns ignore case, and their dot also matches line breaks.
constexpr unsigned kLinkOptions =
    RegularExpression::CaseInsensitive | RegularExpression::DotMatchesLineSeparators;

// What each fixed pattern cannot match without: a text that lacks it is passed over without
// running the expression. Only characters no other character folds to are tested, so the
// case-insensitive patterns find nothing in such a text either.
bool mayHoldToken(std::string_view s) {
    return s.find('[') != std::string_view::npos;
}

bool mayHoldMobile(std::string_view s) {
    // Needs an adjacent "13", "15" or "18"; for example, "1 3" fails.
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '1' && (s[i + 1] == '3' || s[i + 1] == '5' || s[i + 1] == '8')) return true;
    return false;
}

bool mayHoldLink(std::string_view s) {
    // Needs "://" or three w's in a row in any case, such as "WwW".
    if (s.find("://") != std::string_view::npos) return true;
    int run = 0;
    for (const char c : s) {
        run = c == 'w' || c == 'W' ? run + 1 : 0;
        if (run == 3) return true;
    }
    return false;
}

MatchedItems matchedItems(const char* pattern, std::string_view string) {
    MatchedItems items;
    const auto re = RegularExpression::cached(pattern, kLinkOptions);
    // A pattern that fails to compile yields no items.
    if (!re) return items;
    const std::u16string units = text::toUtf16(string);
    for (const auto& match : re->matches(units)) {
        const TextRange r = match.range();
        // Each item pairs the range in text form with the matched substring in UTF-8.
        items.push_back({text::stringFromRange(r),
                         text::toUtf8(std::u16string_view(units).substr(r.location, r.length))});
    }
    return items;
}

// The ranges (ascending, not overlapping) replaced; ranges out of order or past the end are
// left out.
std::u16string replaceRanges(std::u16string_view original, const std::vector<TextRange>& ranges,
                             std::u16string_view with) {
    std::u16string copy;
    copy.reserve(original.size());
    std::size_t done = 0;
    for (const TextRange& r : ranges) {
        // A range overlapping the one before, or starting past the end, is skipped; one starting
        // exactly at the end appends the replacement.
        if (r.location < done || r.location > original.size()) continue;
        copy.append(original.substr(done, r.location - done));
        copy += with;
        // Clamping keeps done within the text, so the final substr stays in range.
        done = std::min(r.end(), original.size());
    }
    copy.append(original.substr(done));
    return copy;
}

std::vector<TextRange> offsetRanges(const std::vector<TextRange>& ranges, std::size_t length) {
    std::vector<TextRange> out;
    out.reserve(ranges.size());
    // What the ranges before took away (it may be negative: placeholders longer than them).
    std::ptrdiff_t shift = 0;
    for (const TextRange& r : ranges) {
        // Worked example: "ab[em:5:]xy[em:6:]" has tokens at 2 and 11, each 7 long. The first
        // stays at 2 and shift becomes 6, so the second maps to 5, matching the blanks in "ab xy
        // ".
        const std::ptrdiff_t location = static_cast<std::ptrdiff_t>(r.location) - shift;
        // A negative location is clamped to 0.
        out.push_back({static_cast<std::size_t>(std::max<std::ptrdiff_t>(location, 0)), length});
        shift += static_cast<std::ptrdiff_t>(r.length) - static_cast<std::ptrdiff_t>(length);
    }
    return out;
}

} // namespace

std::optional<std::vector<TextRange>>
ILRegularExpressionManager::itemIndexesWithPattern(std::string_view pattern, std::string_view string) {
    // Matches on the given string as it is, without the line-separator option.
    const auto re = RegularExpression::cached(pattern, RegularExpression::CaseInsensitive);
    // A bad pattern gives nullopt, while no matches gives an empty vector, so callers can tell the
    // two apart.
    if (!re) return std::nullopt;
    std::vector<TextRange> ranges;
    for (const auto& match : re->matches(string))
        ranges.push_back(match.range());
    return ranges;
}

MatchedItems ILRegularExpressionManager::matchMobileLink(std::string_view string) {
    if (!mayHoldMobile(string)) return {};
    return matchedItems(kMobilePattern, string);
}

MatchedItems ILRegularExpressionManager::matchWebLink(std::string_view string) {
    if (!mayHoldLink(string)) return {};
    return matchedItems(kWebLinkPattern, string);
}

EmotionText ILRegularExpressionManager::emotionText(std::string_view raw) {
    EmotionText out;
    // The expression is fetched only when a '[' is present; otherwise the null takes the plain
    // path.
    const auto re = mayHoldToken(raw)
                        ? RegularExpression::cached(kEmotionPattern, RegularExpression::CaseInsensitive)
                        : nullptr;
    if (!re) {
        out.shown = raw;
        return out;
    }
    // The tokens' ranges and their names from one pass over the raw text.
    const std::u16string units = text::toUtf16(raw);
    std::vector<TextRange> tokens;
    for (const auto& match : re->matches(units)) {
        tokens.push_back(match.range());
        // A missing name group gives an empty name, so names stay aligned with the tokens.
        const auto& name = match.groups[1];
        out.names.push_back(
            name ? text::toUtf8(std::u16string_view(units).substr(name->location, name->length))
                 : std::string());
    }
    // With no token, the shown text is the raw text and there are no placeholders.
    if (tokens.empty()) {
        out.shown = raw;
        return out;
    }
    // Each token becomes one blank, and its placeholder range has length 1.
    out.shown = text::toUtf8(replaceRanges(units, tokens, u" "));
    out.placeholders = offsetRanges(tokens, 1);
    return out;
}

std::string replaceCharactersAtIndexes(std::string_view string, const std::vector<TextRange>& ranges,
                                       std::string_view replacement) {
    // No ranges: the text comes back as it was, without conversion.
    if (ranges.empty()) return std::string(string);
    return text::toUtf8(replaceRanges(text::toUtf16(string), ranges, text::toUtf16(replacement)));
}

std::optional<std::vector<std::string>> itemsForPattern(std::string_view string, std::string_view pattern,
                                                        std::size_t captureGroupIndex) {
    const auto re = RegularExpression::cached(pattern, RegularExpression::CaseInsensitive);
    if (!re) return std::nullopt;
    const std::u16string units = text::toUtf16(string);
    std::vector<std::string> items;
    for (const auto& match : re->matches(units)) {
        // A group index beyond the pattern's groups voids the whole result, even after earlier
        // matches.
        if (captureGroupIndex >= match.groups.size()) return std::nullopt;
        const auto& group = match.groups[captureGroupIndex];
        // An optional group that did not take part gives an empty string.
        items.push_back(group
                            ? text::toUtf8(std::u16string_view(units).substr(group->location, group->length))
                            : std::string());
    }
    return items;
}

std::vector<std::string> offsetRangesInArrayBy(const std::vector<TextRange>& ranges, std::size_t length) {
    std::vector<std::string> out;
    out.reserve(ranges.size());
    // The ranges are mapped as in offsetRanges and each is written out as text.
    for (const TextRange& r : offsetRanges(ranges, length))
        out.push_back(text::stringFromRange(r));
    return out;
}

} // namespace school

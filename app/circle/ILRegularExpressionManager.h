#pragma once

#include "platform/foundation/Text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace school {

// Positions in the circle's texts are UTF-16 units, as the layout counts them.
using TextRange = foundation::text::Range;

// One clickable stretch of a text: the range text of where it stands ("{3, 1}") and the
// text that stands there.
struct MatchedItem {
    std::string key;
    std::string value;
    TextRange range() const { return foundation::text::rangeFromString(key); }
    bool operator==(const MatchedItem&) const = default;
};
using MatchedItems = std::vector<MatchedItem>;

// A raw circle text made ready to show: every emoticon token replaced by one blank, the
// emoticons' names in order, and where each blank stands in the shown text.
struct EmotionText {
    std::string shown;
    std::vector<std::string> names;
    std::vector<TextRange> placeholders;
};

// The matchers of the circle's rich text: emoticon tokens ("[em:12:]"), mobile numbers and
// web links. Pure functions; each fixed pattern is compiled once for the process.
class ILRegularExpressionManager {
public:
    static constexpr const char* kEmotionPattern = R"(\[em:(\d+):\])";
    static constexpr const char* kMobilePattern = R"((\(86\))?(13[0-9]|15[0-35-9]|18[0125-9])\d{8})";
    static constexpr const char* kWebLinkPattern =
        R"(((http[s]{0,1}|ftp)://[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?))"
        R"(|(www.[a-zA-Z0-9\.\-]+\.([a-zA-Z]{2,4})(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?))";

    // The range of every match of a pattern (case-insensitive) in the whole text, in order;
    // nothing when the pattern does not compile.
    static std::optional<std::vector<TextRange>> itemIndexesWithPattern(std::string_view pattern,
                                                                        std::string_view string);
    static MatchedItems matchMobileLink(std::string_view string);
    static MatchedItems matchWebLink(std::string_view string);

    // The recipe both the layout data and the rich text view follow, so that their ranges
    // agree: tokens found in the raw text, each replaced by " ", the names from the tokens'
    // first group, the blanks' ranges by offsetting the tokens' ranges.
    static EmotionText emotionText(std::string_view raw);
};

// The string's operations the matchers come with.
// Every listed range (ascending, not overlapping, of the string) replaced by the replacement;
// a range out of order or past the end is left out.
std::string replaceCharactersAtIndexes(std::string_view string, const std::vector<TextRange>& ranges,
                                       std::string_view replacement);
// What one group of a pattern (case-insensitive) took in each match, in order; "" for a match
// in which the group took no part; nothing when the pattern does not compile or has no such
// group.
std::optional<std::vector<std::string>> itemsForPattern(std::string_view string, std::string_view pattern,
                                                        std::size_t captureGroupIndex);
// The array's: where a placeholder of the length stands for each range once every range of
// the list (ascending, not overlapping) is replaced by one, as range texts.
std::vector<std::string> offsetRangesInArrayBy(const std::vector<TextRange>& ranges, std::size_t length);

} // namespace school

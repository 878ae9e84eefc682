/*
 * Compiles patterns with ICU and lists every match in a UTF-16 text with the ranges of all its
 * groups. make compiles a pattern into an immutable object, cached shares those objects across the
 * process, and matches makes a fresh matcher on each call, so one compiled expression serves any
 * number of calls.
 */
#include "platform/foundation/RegularExpression.h"

#include <map>
#include <mutex>
#include <unicode/regex.h>

namespace foundation {

struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

RegularExpression::RegularExpression(std::unique_ptr<Compiled> compiled) : m_compiled(std::move(compiled)) {}

RegularExpression::~RegularExpression() = default;

std::shared_ptr<const RegularExpression> RegularExpression::make(std::string_view pattern, unsigned options) {
    uint32_t flags = 0;
    if (options & CaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options & DotMatchesLineSeparators) flags |= UREGEX_DOTALL;
    UErrorCode status = U_ZERO_ERROR;
    UParseError where;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size()))),
        flags, where, status));
    // A pattern that fails to compile gives null, from make and from cached alike.
    if (U_FAILURE(status) || !compiled) return nullptr;
    return std::shared_ptr<const RegularExpression>(
        new RegularExpression(std::make_unique<Compiled>(Compiled{std::move(compiled)})));
}

std::shared_ptr<const RegularExpression> RegularExpression::cached(std::string_view pattern,
                                                                   unsigned options) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, unsigned>, std::shared_ptr<const RegularExpression>, std::less<>>
        compiled;
    std::lock_guard lock(mutex);
    auto key = std::make_pair(std::string(pattern), options);
    if (auto it = compiled.find(key); it != compiled.end()) return it->second;
    auto made = make(pattern, options);
    // Entries are never removed, and a failed compile is stored too, so a bad pattern is compiled
    // once and then returns null straight from the map.
    compiled.emplace(std::move(key), made);
    return made;
}

std::vector<RegularExpression::Match> RegularExpression::matches(std::u16string_view text) const {
    std::vector<Match> out;
    // A read-only alias: the text outlives the matcher.
    const icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return out;
    // Group 0 is the whole match, so each Match gets groupCount plus one entries.
    const int32_t groups = matcher->groupCount();
    // Finding stops at the end of the text or at the first error; matches found before that are
    // kept.
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        match.groups.reserve(static_cast<std::size_t>(groups) + 1);
        for (int32_t g = 0; g <= groups; ++g) {
            const int32_t start = matcher->start(g, status);
            const int32_t end = matcher->end(g, status);
            // A group that took no part in the match reports start -1; it gets an empty entry so
            // group indexes stay aligned, and status is reset so later groups are still read.
            if (U_FAILURE(status) || start < 0) {
                status = U_ZERO_ERROR;
                match.groups.emplace_back();
                continue;
            }
            // Ranges are start and length in UTF-16 code units of text: a match of "ab" at offset
            // 3 gives start 3, length 2.
            match.groups.push_back(
                text::Range{static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)});
        }
        out.push_back(std::move(match));
    }
    return out;
}

} // namespace foundation

#pragma once

#include "platform/foundation/Text.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// The platform's regular expressions: ICU patterns matched over a text's UTF-16 form, every
// range in UTF-16 units, as the screens count positions. A compiled expression is immutable;
// matching it is safe from any thread.
class RegularExpression {
public:
    enum Option : unsigned {
        None = 0,
        CaseInsensitive = 1u << 0,
        // "." also matches line ends.
        DotMatchesLineSeparators = 1u << 1,
    };

    // One match: group 0 is the whole match; a group that took no part is absent.
    struct Match {
        std::vector<std::optional<text::Range>> groups;
        text::Range range() const { return *groups.front(); }
    };

    // Null when the pattern does not compile.
    static std::shared_ptr<const RegularExpression> make(std::string_view pattern, unsigned options = None);
    // The same, compiled once per pattern and options for the whole process: for the fixed
    // patterns that code matches again and again.
    static std::shared_ptr<const RegularExpression> cached(std::string_view pattern, unsigned options = None);

    // Every match in the whole text, in order of position.
    std::vector<Match> matches(std::u16string_view text) const;
    std::vector<Match> matches(std::string_view utf8) const { return matches(text::toUtf16(utf8)); }

    ~RegularExpression();
    RegularExpression(const RegularExpression&) = delete;
    RegularExpression& operator=(const RegularExpression&) = delete;

private:
    struct Compiled; // the ICU pattern, kept out of this header
    explicit RegularExpression(std::unique_ptr<Compiled> compiled);
    std::unique_ptr<Compiled> m_compiled;
};

} // namespace foundation

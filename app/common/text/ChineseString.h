#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace school {

// A name as the people lists sort it: `string` is the name cleaned (trimmed, special
// characters removed), `pinYin` its sort key (capitalised Latin, or one upper-case initial
// per UTF-16 unit, "#" for anything that is not an ideograph). The class operations turn a
// list of names into the lists' sections: index letters and letter groups. Pure; nothing
// is kept between calls.
class ChineseString {
public:
    std::string string;
    std::string pinYin;

    bool operator==(const ChineseString&) const = default;

    // The text without any of the special characters (punctuation, brackets, currency
    // signs, the blank and the tab; not line ends or other white space).
    static std::string RemoveSpecialCharacter(const std::string& text);

    // The name a list sorts and groups by: trimmed of white space and line ends, special
    // characters removed. DataPacker::sortArr matches the records behind the names by the
    // same form.
    static std::string cleanedName(std::string_view name);
    // The sort key of a cleaned name.
    static std::string sortKey(const std::string& cleaned);

    // One object for each name, sorted by key (plain code-point order: the empty key,
    // then "#...", then "A..." to "Z..."). Equal keys keep the order of the names.
    static std::vector<ChineseString> ReturnSortChineseArrar(const std::vector<std::string>& names);
    // One letter for each run of equal first key letters: " " for the empty key, "#", "A" ...
    static std::vector<std::string> IndexArray(const std::vector<std::string>& names);
    // The cleaned names in sorted order, one group for each index letter.
    static std::vector<std::vector<std::string>> LetterSortArray(const std::vector<std::string>& names);
    // The cleaned names in sorted order, each also written to the log.
    static std::vector<std::string> SortArray(const std::vector<std::string>& names);

    // The same two walks over names already sorted, so that one refresh sorts only once.
    static std::vector<std::string> indexLetters(const std::vector<ChineseString>& sorted);
    static std::vector<std::vector<std::string>> letterGroups(const std::vector<ChineseString>& sorted);
};

} // namespace school

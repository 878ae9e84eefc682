/*
 * Turns display names into sort keys and the sections of an alphabetic people list. Each name is
 * cleaned and keyed, then the objects are stable-sorted by key. indexLetters and letterGroups then
 * walk that sorted vector once, splitting it wherever the first key letter changes, so letters and
 * groups line up one to one. The public wrappers each sort anew.
 */
#include "common/text/ChineseString.h"

#include "common/storage/DataPacker.h"
#include "common/text/PinyinInitial.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"

#include <algorithm>

namespace school {

namespace {

// Also true for empty text, since all_of over no characters holds, so an empty name takes the
// Latin branch and gets an empty key.
bool isAsciiLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A blank stands in for an empty key, which sorts before every other key and so heads the list.
std::string firstLetter(const ChineseString& s) {
    return s.pinYin.empty() ? std::string(" ") : s.pinYin.substr(0, 1);
}

} // namespace

std::string ChineseString::RemoveSpecialCharacter(const std::string& text) {
    // One set for the names and for the records matched to them.
    return DataPacker::RemoveSpecialCharacter(text);
}

std::string ChineseString::cleanedName(std::string_view name) {
    return RemoveSpecialCharacter(foundation::text::trimWhitespaceAndNewlines(name));
}

std::string ChineseString::sortKey(const std::string& cleaned) {
    std::string key;
    // Only names made wholly of ASCII letters keep their spelling, capitalised, e.g. "mARY"
    // becomes "Mary"; a digit sends the name down the per-character path.
    if (isAsciiLetters(cleaned)) {
        key.reserve(cleaned.size());
        for (std::size_t i = 0; i < cleaned.size(); ++i)
            key += i == 0 ? upper(cleaned[i]) : lower(cleaned[i]);
        return key;
    }
    // One letter per UTF-16 unit: a character beyond the BMP counts twice, as "##".
    for (const auto cp : foundation::text::CodePoints(cleaned)) {
        if (cp.value >= 0x10000) {
            key += "##";
            continue;
        }
        // A BMP code point fits one UTF-16 unit, so the char16_t cast keeps it whole; its
        // looked-up initial is then upper-cased.
        key += upper(pinyinInitialOfCharacter(static_cast<char16_t>(cp.value)));
    }
    return key;
}

std::vector<ChineseString> ChineseString::ReturnSortChineseArrar(const std::vector<std::string>& names) {
    std::vector<ChineseString> out;
    out.reserve(names.size());
    for (const auto& name : names) {
        ChineseString s;
        s.string = cleanedName(name);
        s.pinYin = sortKey(s.string);
        out.push_back(std::move(s));
    }
    // Plain byte order of the keys; stable_sort keeps the input order among equal keys.
    std::stable_sort(out.begin(), out.end(),
                     [](const ChineseString& a, const ChineseString& b) { return a.pinYin < b.pinYin; });
    return out;
}

std::vector<std::string> ChineseString::indexLetters(const std::vector<ChineseString>& sorted) {
    std::vector<std::string> letters;
    for (const auto& s : sorted) {
        std::string letter = firstLetter(s);
        // Sorted input puts equal first letters next to each other, so checking the last letter
        // added is enough to drop repeats.
        if (letters.empty() || letters.back() != letter) letters.push_back(std::move(letter));
    }
    return letters;
}

std::vector<std::vector<std::string>> ChineseString::letterGroups(const std::vector<ChineseString>& sorted) {
    std::vector<std::vector<std::string>> groups;
    std::string current;
    for (const auto& s : sorted) {
        std::string letter = firstLetter(s);
        // Opens a group wherever indexLetters would add a letter, keeping both lists the same
        // length.
        if (groups.empty() || letter != current) {
            groups.emplace_back();
            current = std::move(letter);
        }
        groups.back().push_back(s.string);
    }
    return groups;
}

std::vector<std::string> ChineseString::IndexArray(const std::vector<std::string>& names) {
    return indexLetters(ReturnSortChineseArrar(names));
}

std::vector<std::vector<std::string>> ChineseString::LetterSortArray(const std::vector<std::string>& names) {
    return letterGroups(ReturnSortChineseArrar(names));
}

std::vector<std::string> ChineseString::SortArray(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& s : ReturnSortChineseArrar(names)) {
        core::Log::line(foundation::format("ChineseString--SortArray----->%@", s.string));
        out.push_back(s.string);
    }
    return out;
}

} // namespace school

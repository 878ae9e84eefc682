/*
 * Tests the pinyin-initial table and the name helpers built on it. `pinyinInitialOfCharacter` maps
 * one UTF-16 unit to a lowercase letter inside U+4E00..U+9FA5 and to '#' everywhere else.
 * ChineseString cleans a name, turns it into a sort key and groups names under index letters.
 * DataPacker::sortArr then places records into those groups by their nick. `kNames` drives both
 * the per-name test and the combined test, whose expected uids are indices into `kNames`.
 */
#include "common/storage/DataPacker.h"
#include "common/text/ChineseString.h"
#include "common/text/PinyinInitial.h"
#include "platform/core/Log.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Value.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;
using school::ChineseString;
using school::pinyinInitialOfCharacter;

TEST(PinyinInitialTable, HoldsOneLetterForEachIdeographOfTheRange) {
    // The table is a NUL-terminated string with one letter per ideograph: 0x9FA5 - 0x4E00 + 1 =
    // 20902.
    EXPECT_EQ(std::strlen(school::kPinyinInitialTable), school::kPinyinInitialCount);
    EXPECT_EQ(school::kPinyinInitialCount, 20902u);

    // The characters the list's sorting is known by.
    const struct {
        const char* character;
        char letter;
    } fixed[] = {{"一", 'y'}, {"丁", 'd'}, {"乐", 'l'}, {"张", 'z'}, {"王", 'w'}, {"单", 'd'},
                 {"曾", 'c'}, {"行", 'x'}, {"重", 'z'}, {"长", 'z'}, {"陈", 'c'}, {"龥", 'y'}};
    // Each character must be a single UTF-16 unit, or the lookup below would test only its first
    // unit.
    for (const auto& f : fixed) {
        const auto units = foundation::text::toUtf16(f.character);
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(pinyinInitialOfCharacter(units[0]), f.letter) << f.character;
    }

    // The distinct letters are 23 in all: no 'i', 'u' or 'v' ever appears.
    const std::set<char> letters(school::kPinyinInitialTable,
                                 school::kPinyinInitialTable + school::kPinyinInitialCount);
    EXPECT_EQ(std::string(letters.begin(), letters.end()), "abcdefghjklmnopqrstwxyz");
}

TEST(PinyinInitialTable, EverythingOutsideTheRangeIsHash) {
    // The list covers ASCII, the units just below (0x4DFF) and just above (0x9FA6) the range, both
    // surrogate halves and 0xFFFF.
    for (const char16_t unit : {u'\0', u'a', u'Z', u'1', u'#', char16_t(0x4DFF), char16_t(0x9FA6),
                                char16_t(0xD840), char16_t(0xDC00), char16_t(0xFFFF)})
        EXPECT_EQ(pinyinInitialOfCharacter(unit), '#') << int(unit);
    EXPECT_EQ(pinyinInitialOfCharacter(0x4E00), 'y');
    EXPECT_EQ(pinyinInitialOfCharacter(0x9FA5), 'y');
}

// One name each: what it is cleaned to, its key, and its index letter.
struct NameCase {
    const char* name;
    const char* cleaned;
    const char* key;
    const char* letter;
};

// In these cases cleaning drops spaces, tabs, line ends, U+3000, full-width parentheses and a '#'.
// An all-ASCII-letter name keys as a capital followed by lower case ("TOM" gives "Tom"). Otherwise
// each unit keys as its capital initial or '#', so "Tom李" gives "###L". The index letter is the
// key's first character, or " " for an empty key.
const NameCase kNames[] = {
    {"", "", "", " "},
    {" \t ", "", "", " "},
    {"#12", "12", "##", "#"},
    {"一", "一", "Y", "Y"},
    {"龥", "龥", "Y", "Y"},
    {"\u4DFF", "\u4DFF", "#", "#"},
    {"\u9FA6", "\u9FA6", "#", "#"},
    {"\U00020000", "\U00020000", "##", "#"}, // two UTF-16 units
    {"tom", "tom", "Tom", "T"},
    {"TOM", "TOM", "Tom", "T"},
    {"AB", "AB", "Ab", "A"},
    {"阿布", "阿布", "AB", "A"}, // upper case before lower: before "Ab"
    {"Abc", "Abc", "Abc", "A"},
    {"li", "li", "Li", "L"},
    {"李四", "李四", "LS", "L"},
    {"王 小明", "王小明", "WXM", "W"},
    {"1班", "1班", "#B", "#"},
    {"Tom李", "Tom李", "###L", "#"},
    {"张三", "张三", "ZS", "Z"},
    {"张三", "张三", "ZS", "Z"},
    {"陈\u3000", "陈", "C", "C"}, // trimmed, not only stripped
    {"\n（王）", "王", "W", "W"},
};

// Given alone, each name forms a single one-element section.
TEST(ChineseStringTest, EachNameIsCleanedKeyedAndLettered) {
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChineseString::cleanedName(c.name), c.cleaned);
        EXPECT_EQ(ChineseString::sortKey(c.cleaned), c.key);
        EXPECT_EQ(ChineseString::IndexArray({c.name}), std::vector<std::string>{c.letter});
        EXPECT_EQ(ChineseString::LetterSortArray({c.name}),
                  std::vector<std::vector<std::string>>{{c.cleaned}});
    }
}

TEST(ChineseStringTest, AllNamesTogetherGiveSectionsAndEveryRecordIsPlacedOnce) {
    std::vector<std::string> names;
    Value records{foundation::Array{}};
    // Each record's uid is its index in `kNames`, so the expected uids below point back at the
    // table's rows.
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        names.push_back(kNames[i].name);
        records.append(Value::object({{"uid", static_cast<std::int64_t>(i)}, {"nick", kNames[i].name}}));
    }

    // " " (0x20) sorts before '#' (0x23), which sorts before the letters, so the two empty names
    // head the index.
    EXPECT_EQ(ChineseString::IndexArray(names),
              (std::vector<std::string>{" ", "#", "A", "C", "L", "T", "W", "Y", "Z"}));
    // Plain code-point order of the keys: "" < "#" < "##" < "###L" < "#B" < "AB" < "Ab" < "Abc" ...;
    // equal keys keep the order of the names.
    const std::vector<std::vector<std::string>> groups{
        {"", ""},
        {"\u4DFF", "\u9FA6", "12", "\U00020000", "Tom李", "1班"},
        {"阿布", "AB", "Abc"},
        {"陈"},
        {"李四", "li"},
        {"tom", "TOM"},
        {"王", "王小明"}, // "W" before "WXM"
        {"一", "龥"},
        {"张三", "张三"},
    };
    ASSERT_EQ(ChineseString::LetterSortArray(names), groups);

    // Records follow their names into the same groups. Equal names take both records at
    // their first occurrence and none at the second; a name ending in U+3000 or beginning
    // with a line end still finds its record.
    Value groupValue{foundation::Array{}};
    for (const auto& g : groups) {
        Value list{foundation::Array{}};
        for (const auto& n : g)
            list.append(n);
        groupValue.append(std::move(list));
    }
    // Matches each record's "nick" against the names in every group and returns the records in
    // those same groups.
    const Value placed = DataPacker::sortArr(records, groupValue, "nick");
    std::vector<std::vector<std::int64_t>> uids;
    for (const Value& group : placed.items()) {
        uids.emplace_back();
        for (const Value& record : group.items())
            uids.back().push_back(record["uid"].integerValue());
    }
    // Tracing the "W" group: the names are "王" then "王小明", so uid 21 (named "\n（王）", cleaned to
    // "王") comes before uid 15. The two "张三" records, 18 and 19, both land in the last group.
    EXPECT_EQ(
        uids,
        (std::vector<std::vector<std::int64_t>>{
            {0, 1}, {5, 6, 2, 7, 17, 16}, {11, 10, 12}, {20}, {14, 13}, {8, 9}, {21, 15}, {3, 4}, {18, 19}}));
}

TEST(ChineseStringTest, SortArrayLogsEachCleanedName) {
    std::vector<std::string> lines;
    // The previous sink is kept and restored right after the call, so later tests log as before.
    auto previous = core::Log::setSink([&](std::string_view line) { lines.emplace_back(line); });
    // The result holds cleaned names in key order: "12" keys "##", "li" keys "Li" and "张三" keys
    // "ZS".
    const auto sorted = ChineseString::SortArray({"张三", " li", "#12"});
    core::Log::setSink(previous);
    EXPECT_EQ(sorted, (std::vector<std::string>{"12", "li", "张三"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"ChineseString--SortArray----->12",
                                               "ChineseString--SortArray----->li",
                                               "ChineseString--SortArray----->张三"}));
}

TEST(ChineseStringTest, EmptyListsGiveEmptyResults) {
    EXPECT_TRUE(ChineseString::IndexArray({}).empty());
    EXPECT_TRUE(ChineseString::LetterSortArray({}).empty());
    EXPECT_EQ(DataPacker::sortArr(Value(foundation::Array{}), Value(foundation::Array{}), "nick"),
              Value(foundation::Array{}));
}

// Records 1 and 3 have no usable nick and are both matched by "", so they share the first group in
// record order.
TEST(ChineseStringTest, RecordsWithAMissingOrNumericNickFollowTheirNames) {
    // The names a host passes are the records' nicks as texts: nothing is the empty text,
    // a number its digits.
    const Value records =
        Value::array({Value::object({{"uid", 1}}), Value::object({{"uid", 2}, {"nick", 2024}}),
                      Value::object({{"uid", 3}, {"nick", Value::null()}})});
    const auto groups = ChineseString::LetterSortArray({"", "2024", ""});
    ASSERT_EQ(groups, (std::vector<std::vector<std::string>>{{"", ""}, {"2024"}}));
    const Value placed =
        DataPacker::sortArr(records, Value::array({Value::array({"", ""}), Value::array({"2024"})}), "nick");
    EXPECT_EQ(placed, Value::array({Value::array({records[0], records[2]}), Value::array({records[1]})}));
}

} // namespace

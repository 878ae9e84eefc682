/*
 * Collects each record's name in record order and sorts those names once. The letters and the
 * per-letter name groups both come from that sort, so they describe the same sections.
 * DataPacker::sortArr then places the records behind their names, one record group per letter.
 */
#include "contacts/LetterSections.h"

#include "common/storage/DataPacker.h"
#include "common/text/ChineseString.h"

namespace school {

using foundation::Value;

LetterSections LetterSections::of(const Value& records, const std::string& nameKey) {
    LetterSections sections;
    for (const Value& record : records.items())
        sections.names.push_back(record[nameKey].stringValue());
    // One sort serves both walks: they must describe the same sections.
    const auto sorted = ChineseString::ReturnSortChineseArrar(sections.names);
    sections.indexLetters = ChineseString::indexLetters(sorted);
    sections.letterGroups = ChineseString::letterGroups(sorted);
    // The name groups are rebuilt as nested Value arrays, because sortArr takes them in that form.
    Value groups{foundation::Array{}};
    for (const auto& group : sections.letterGroups) {
        Value names{foundation::Array{}};
        for (const auto& name : group)
            names.append(Value(name));
        groups.append(std::move(names));
    }
    const Value recordGroups = DataPacker::sortArr(records, groups, nameKey);
    // Each record group is copied into a vector so rows can be indexed directly.
    for (const Value& group : recordGroups.items())
        sections.records.emplace_back(group.items().begin(), group.items().end());
    return sections;
}

} // namespace school

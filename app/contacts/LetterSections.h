#pragma once

#include "platform/foundation/Value.h"

#include <string>
#include <vector>

namespace school {

// Records in sections under the index letters of a name field, as the people lists show them:
// one sort of the names gives both the letters and the names of each section, and the records
// are placed behind their names (DataPacker::sortArr). The records' names are texts.
struct LetterSections {
    std::vector<std::string> names; // one per record, in record order
    std::vector<std::string> indexLetters;
    std::vector<std::vector<std::string>> letterGroups;
    std::vector<std::vector<foundation::Value>> records; // one group per index letter

    static LetterSections of(const foundation::Value& records, const std::string& nameKey);
};

} // namespace school

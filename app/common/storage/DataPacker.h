#pragma once

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace school {

// Keyed archives for every BLOB column and the last log-in record, the phone or tablet
// switch, and the grouping and cleaning of names before they are sorted.
class DataPacker {
public:
    DataPacker() = delete;

    // The keyed archive of the value; empty when it holds something an archive cannot
    // (nothing at the root, for one).
    static foundation::Data dataPack(const foundation::Value& object);
    // The value of a keyed archive; nothing when the bytes are not one.
    static foundation::Value dataUnpack(const foundation::Data& data);

    static bool isiPhone();
    static void isiPhoneBlock(const std::function<void()>& iPhoneBlock,
                              const std::function<void()>& iPadBlock);

    // Groups records by lists of names: for each group, the records whose entry under `key`
    // (its text, trimmed of white space and line ends, special characters removed, as the
    // names were cleaned) equals one of the group's names, in the order of those names and
    // then of the records. A record joins at most one group; unmatched records are left
    // out; every group gives a list, also an empty one.
    static foundation::Value sortArr(const foundation::Value& records, const foundation::Value& groups,
                                     const std::string& key);
    // The text without any of the special characters (punctuation, brackets, currency
    // signs, the blank and the tab).
    static std::string RemoveSpecialCharacter(const std::string& text);

    // "12秒前", "5分前", "3小前", "昨天 HH:mm:ss", or the date in `pattern` from two days on.
    static std::string compareCurrentTime(foundation::Date date, const std::string& pattern);

    // Sends standard output and standard error to "<local time>.log" in the documents
    // directory (a file of that name is replaced). Returns the file's path, empty on failure.
    static std::string redirectNSlogToDocumentFolder();
    static void enableLogFile();
};

} // namespace school

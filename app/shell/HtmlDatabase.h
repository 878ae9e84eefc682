#pragma once

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>

namespace school {

// The guide-page database, shared by all users: "htmlDatabase/htmlDatabase.db" in the
// documents directory, with the one table htmlInfo. The session record holds it open
// (Htmldb, HtmldbPath, HtmldbDir). The page folders ("<id>_<version>") lie beside it in
// the documents directory.
class HtmlDatabase {
public:
    HtmlDatabase() = delete;

    static constexpr const char* kCreateTable =
        "CREATE TABLE IF NOT EXISTS htmlInfo (id INTEGER PRIMARY KEY,url,TEXT,version TEXT, startTime TEXT, "
        "endTime TEXT, showTime TEXT, fileName TEXT)";
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

    // Launch: makes the directory when missing, stores directory, path and the open
    // database in the session record, and logs where it is and whether it opened.
    static void openHtmlDatabase();
    // Launch, after openHtmlDatabase: makes the table.
    static void createDataTable();

    // Every row as a dictionary of the columns' texts ("id", "url", "version", "startTime",
    // "endTime", "showTime", "fileName"), in table order. Empty without an open database.
    static foundation::Value selectHtmlInfo();

    // Whether a row's (or an answer's) page period is over at `now`: its "endTime" reads as
    // kTimeFormat and lies before now. An end that does not read never ends.
    static bool hasEnded(const foundation::Value& row, foundation::Date now);

    // "<digits>_<digits>": the only folder names guide pages may have. Checked before a name
    // read from the table or built from an answer becomes a path.
    static bool isPageFileName(std::string_view name);
    // The documents directory joined with a page folder's name; the second form takes the
    // directory already asked for (a pass over many pages asks once).
    static std::string pagePath(const std::string& fileName);
    static std::string pagePath(const std::string& documents, const std::string& fileName);

    // A new version of the program starts without guide pages: removes the database with
    // its directory and every page folder and archive (names "<id>_<version>" only). Before openHtmlDatabase;
    // the session record must not hold the database open.
    static void removeAllGuidePages();
};

} // namespace school

/*
 * Keeps the guide pages' store. openHtmlDatabase makes Documents/htmlDatabase, records its paths
 * in the session and opens the database there. createDataTable and selectHtmlInfo then reach that
 * database through the session, each returning early when it is not open. hasEnded and
 * isPageFileName judge rows and names, and removeAllGuidePages deletes the folder along with every
 * page folder or archive in Documents.
 */
#include "shell/HtmlDatabase.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"

namespace school {

namespace {

using foundation::FileManager;
using foundation::Value;

// Only these column names reach the rows that selectHtmlInfo returns.
constexpr const char* kColumns[] = {"id", "url", "version", "startTime", "endTime", "showTime", "fileName"};

// Empty text is not digits, so "_5" and "5_" fail isPageFileName.
bool isDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

void HtmlDatabase::openHtmlDatabase() {
    auto user = Util::getCurrentUserInfo();
    const std::string dir = foundation::Paths::documentsDirectory() + "/htmlDatabase";
    if (!FileManager::isDirectory(dir))
        if (auto s = FileManager::createDirectories(dir); !s) core::Log::line(s.error().message);
    const std::string path = foundation::format("%@/htmlDatabase.db", dir);
    core::Log::line(foundation::format("tabBar--数据库文件位置：%@", path));
    // The paths are stored even when opening fails, and a failed open clears any earlier handle.
    user->paths().HtmldbDir = dir;
    user->paths().HtmldbPath = path;
    auto db = foundation::Database::open(path);
    if (db) {
        user->web().Htmldb = db.value();
        core::Log::line(foundation::format("HTML--打开了数据库：%@", path));
    } else {
        user->web().Htmldb.reset();
        core::Log::line(foundation::format("HTML--无法打开数据库：%@", db.error().message));
    }
}

void HtmlDatabase::createDataTable() {
    auto db = Util::getCurrentUserInfo()->web().Htmldb;
    if (!db || !db->isOpen()) return;
    if (auto s = db->exec(kCreateTable); !s) core::Log::line(s.error().message);
}

Value HtmlDatabase::selectHtmlInfo() {
    // Stays an empty array when the database is missing or closed, or when the query cannot be
    // prepared.
    Value rows = Value::array({});
    auto db = Util::getCurrentUserInfo()->web().Htmldb;
    if (!db || !db->isOpen()) return rows;
    auto stmt = db->prepare("SELECT * FROM htmlInfo");
    if (!stmt) {
        core::Log::line(stmt.error().message);
        return rows;
    }
    while (stmt->step()) {
        Value row = Value::object({});
        // Each value is read as text, and a column outside kColumns is skipped.
        for (int i = 0; i < stmt->columnCount(); ++i)
            for (const char* key : kColumns)
                if (stmt->columnName(i) == key) row.set(key, stmt->text(i));
        rows.append(std::move(row));
    }
    return rows;
}

bool HtmlDatabase::hasEnded(const Value& row, foundation::Date now) {
    const auto end = foundation::parseDate(row["endTime"].stringValue(), kTimeFormat);
    // An endTime that does not parse counts as not ended, and so does one equal to now.
    return end && now > *end;
}

bool HtmlDatabase::isPageFileName(std::string_view name) {
    const auto cut = name.find('_');
    // Splits at the first underscore: "12_3" passes, while "12_3_4" fails since "3_4" holds an
    // underscore.
    return cut != std::string_view::npos && isDigits(name.substr(0, cut)) && isDigits(name.substr(cut + 1));
}

std::string HtmlDatabase::pagePath(const std::string& fileName) {
    return pagePath(foundation::Paths::documentsDirectory(), fileName);
}

std::string HtmlDatabase::pagePath(const std::string& documents, const std::string& fileName) {
    return documents + "/" + fileName;
}

void HtmlDatabase::removeAllGuidePages() {
    const std::string documents = foundation::Paths::documentsDirectory();
    (void)FileManager::remove(documents + "/htmlDatabase");
    auto names = FileManager::contentsOfDirectory(documents);
    if (!names) return;
    for (const auto& name : *names) {
        // Page folders, their archives and folders left by an extraction cut short.
        std::string_view stem = name;
        for (std::string_view suffix : {".zip", ".partial"})
            if (stem.ends_with(suffix)) stem.remove_suffix(suffix.size());
        // E.g. "12_3.zip" and "12_3.partial" both reduce to "12_3" and are removed.
        if (isPageFileName(stem)) (void)FileManager::remove(documents + "/" + name);
    }
}

} // namespace school

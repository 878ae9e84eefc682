/*
 * Keeps the guide pages on disk in step with the service's list. selectHtmlInfo reads the stored
 * rows into HtmlInfoArr and sends the list request. The answer's items are checked, stored as rows
 * keyed by id, and merged into newHtmlInfoArr. downloadHtmlFile walks that list to fetch the
 * missing archives, which pageDownloaded unpacks, and deleteOverdueFile then drops the rows and
 * folders of HtmlInfoArr whose end has passed. m_fetching and m_downloading track the request and
 * the transfers under way, and each name passes isPageFileName and each address isServiceAddress
 * before it reaches the disk or the network.
 */
#include "shell/HtmlGuaid.h"

#include "common/environment/AppEnvironment.h"
#include "common/requests/GetResourcesRequest.h"
#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "shell/HtmlDatabase.h"
#include "shell/ZipArchive.h"

#include <algorithm>

namespace school {

namespace {

using foundation::FileManager;

// Digits of ids and versions: at most 18, so that they compare as 64-bit integers.
constexpr std::size_t kMaxDigits = 18;

} // namespace

// Default ZipArchive limits; pageDownloaded passes them to every extraction.
ZipArchive::Limits HtmlGuaid::archiveLimits() {
    return ZipArchive::Limits{};
}

std::shared_ptr<HtmlGuaid> HtmlGuaid::HtmlGuaidObj() {
    return AppEnvironment::current().instance<HtmlGuaid>();
}

// A JSON integer passes when it is not negative, and a text passes when it has 1 to kMaxDigits
// characters, all ASCII digits. For example 7 gives "7", and "0012" stays "0012", so the folder
// name keeps the leading zeros. -3, "1.5", "" and a 19-digit text all give an empty string, which
// the caller refuses.
std::string HtmlGuaid::digitsOf(const Value& value) {
    if (value.isInteger())
        return value.integerValue() >= 0 ? std::to_string(value.integerValue()) : std::string();
    if (!value.isText() || value.text().empty() || value.text().size() > kMaxDigits) return {};
    for (char c : value.text())
        if (c < '0' || c > '9') return {};
    return value.text();
}

bool HtmlGuaid::isServiceAddress(const std::string& url) {
    // Any space, control character, backslash or DEL refuses the address before the origins are
    // compared.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\\' || c == 0x7f) return false;
    const auto& config = AppConfig::current();
    for (const std::string* server : {&config.securityServer, &config.apiServer, &config.circleServer,
                                      &config.fileServer, &config.webServer}) {
        const std::string origin = foundation::Config::originOf(*server);
        // A configured server whose origin is neither http nor https is never matched.
        if (!origin.starts_with("http://") && !origin.starts_with("https://")) continue;
        // The origin must end where the path begins, so that "host:port@elsewhere" and
        // "host:port.elsewhere" are not taken for it.
        if (url.size() > origin.size() && url.starts_with(origin) && url[origin.size()] == '/') return true;
    }
    return false;
}

void HtmlGuaid::selectHtmlInfo() {
    HtmlInfoArr = HtmlDatabase::selectHtmlInfo();
    getHtmlInfo();
}

void HtmlGuaid::getHtmlInfo() {
    // Set before sending and cleared by htmlInfoAnswered, so transfersInFlight counts the list
    // request while it is under way.
    m_fetching = true;
    send(GetResourcesRequest{},
         net::weakCompletion(shared_from_this(),
                             [](HtmlGuaid& self, const net::HttpResponse& r) { self.htmlInfoAnswered(r); }));
}

void HtmlGuaid::htmlInfoAnswered(const net::HttpResponse& response) {
    // Cleared first, so every return below, failed or not, ends the fetch.
    m_fetching = false;
    if (!response.ok()) {
        core::Log::line(foundation::format("Error: %@", response.error));
        return;
    }
    const auto answer = GetResourcesRequest::read(response.json);
    // An unreadable answer or a nonzero err stops here, so this pass downloads nothing and removes
    // nothing.
    if (!answer || answer->err != 0) return;

    for (const auto& item : answer->items) {
        const std::string htmlId = digitsOf(item.id);
        const std::string version = digitsOf(item.version);
        if (htmlId.empty() || version.empty()) {
            core::Log::line(foundation::format(
                "Guide page refused: id %@ and version %@ must be whole numbers", item.id, item.version));
            continue;
        }
        if (!item.url.isText() || !isServiceAddress(item.url.text())) {
            core::Log::line(
                foundation::format("Guide page refused: %@ is not an address of the service", item.url));
            continue;
        }
        // For id 7 and version "12" the folder name is "7_12". stoll cannot overflow: texts have
        // at most 18 digits, and integers come from a non-negative 64-bit value.
        const std::string fileName = htmlId + "_" + version;
        const std::int64_t idNumber = std::stoll(htmlId);
        const std::int64_t versionNumber = std::stoll(version);
        // A new version of a page replaces the old one's folder.
        for (const Value& row : HtmlInfoArr.items()) {
            // Only a row with the same id and another version loses its folder. The row itself is
            // replaced by the INSERT OR REPLACE below, since id is the table's key.
            if (row["id"].integerValue() != idNumber || row["version"].integerValue() == versionNumber)
                continue;
            const std::string old = row["fileName"].stringValue();
            // The stored name is checked before it becomes a path, since a row may hold any text.
            if (HtmlDatabase::isPageFileName(old)) (void)FileManager::remove(HtmlDatabase::pagePath(old));
        }
        // The id is stored as a number and the version as its digit text.
        inserthtmlInfoHtmlid(Value(idNumber), item.url, Value(version), item.startTime, item.endTime,
                             item.showTime, fileName);
        Value entry = item.entry;
        entry.set("fileName", fileName);
        // A page listed by an earlier answer of the run takes the newer item in its place:
        // the list holds each page once, and does not grow with every log-in.
        auto& listed = newHtmlInfoArr.items();
        const auto same = std::find_if(listed.begin(), listed.end(),
                                       [&](const Value& e) { return e["fileName"].text() == fileName; });
        if (same != listed.end())
            *same = std::move(entry);
        else
            listed.push_back(std::move(entry));
    }
    // Runs even when every item was refused, so pages accepted by earlier answers of the run are
    // retried and overdue pages are removed.
    downloadHtmlFile();
}

void HtmlGuaid::inserthtmlInfoHtmlid(const Value& htmlId, const Value& url, const Value& version,
                                     const Value& startTime, const Value& endTime, const Value& showTime,
                                     const std::string& fileName) {
    auto db = Util::getCurrentUserInfo()->web().Htmldb;
    if (!db || !db->isOpen()) return;
    auto s = db->run("INSERT OR REPLACE INTO htmlInfo (id,url,version,startTime,endTime,showTime,fileName) "
                     "VALUES (?,?,?,?,?,?,?)",
                     {htmlId, url, version, startTime, endTime, showTime, Value(fileName)});
    if (!s) core::Log::line(s.error().message);
}

void HtmlGuaid::downloadHtmlFile() {
    // Asked once for the whole pass and handed to pagePath.
    const std::string documents = foundation::Paths::documentsDirectory();
    const auto now = foundation::currentDate();
    for (const Value& entry : newHtmlInfoArr.items()) {
        const std::string fileName = entry["fileName"].stringValue();
        const std::string url = entry["url"].stringValue();
        // The entries come from answers, so the name and the address are checked again before they
        // become a path and a request.
        if (!HtmlDatabase::isPageFileName(fileName) || !isServiceAddress(url)) continue;
        // A page whose period has ended is never shown, and the next fetch removes it: fetched
        // and unpacked, it would come again after every second log-in.
        if (HtmlDatabase::hasEnded(entry, now)) continue;
        const std::string dir = HtmlDatabase::pagePath(documents, fileName);
        // An existing folder counts as downloaded. A name already in m_downloading is not fetched
        // twice when answers arrive close together.
        if (FileManager::exists(dir) || m_downloading.count(fileName)) continue;
        // The archive lies beside its folder, for example "7_12.zip" next to "7_12".
        const std::string zip = foundation::format("%@.zip", dir);
        // Marked before the transfer starts; pageDownloaded or the failure callback unmarks it.
        m_downloading.insert(fileName);
        std::weak_ptr<HtmlGuaid> weak = weak_from_this();
        downloadFileWithOption(
            url, zip,
            [weak, fileName, zip](const net::HttpResponse&) {
                // Captured weakly, so a callback that runs after the object is gone does nothing.
                if (auto self = weak.lock()) self->pageDownloaded(fileName, zip);
            },
            // The page stays missing; the next fetch downloads it again.
            [weak, fileName](const net::HttpResponse& r) {
                core::Log::line(foundation::format("Guide page download of %@: %@", fileName, r.error));
                if (auto self = weak.lock()) self->m_downloading.erase(fileName);
            });
    }
    // Starts as soon as the downloads are requested, not after they end.
    deleteOverdueFile();
}

void HtmlGuaid::pageDownloaded(const std::string& fileName, const std::string& zipPath) {
    // Unmarked first, whatever the extraction gives, so transfersInFlight falls even when the
    // archive is refused.
    m_downloading.erase(fileName);
    // Asks for the documents directory again, because this runs later, on its own.
    const std::string dir = HtmlDatabase::pagePath(fileName);
    if (auto s = ZipArchive::extract(zipPath, dir, archiveLimits()); s)
        core::Log::line(foundation::format("文件解压路径：%@", dir));
    else
        core::Log::line(foundation::format("Guide page archive refused: %@", s.error().message));
    (void)FileManager::remove(zipPath);
}

void HtmlGuaid::downloadFileWithOption(const std::string& url, const std::string& savedPath,
                                       DownloadSuccess success, DownloadFailure failure) {
    net::HttpOptions options;
    // The transfer is capped at kMaxArchiveBytes, which is 8 MiB (8 << 20 bytes).
    options.maxBytes = kMaxArchiveBytes;
    HttpManager::shared()->download(
        url, savedPath,
        [success = std::move(success), failure = std::move(failure)](const net::HttpResponse& r) {
            // Either callback may be empty; an empty one is skipped after its log line.
            if (r.ok()) {
                core::Log::line("下载成功");
                if (success) success(r);
            } else {
                core::Log::line("下载失败");
                if (failure) failure(r);
            }
        },
        options);
}

void HtmlGuaid::deleteOverdueFile() {
    const auto now = foundation::currentDate();
    // Walks the rows as they were read before this fetch. Rows the answer inserted are not seen
    // until the next selectHtmlInfo.
    for (const Value& row : HtmlInfoArr.items()) {
        if (HtmlDatabase::hasEnded(row, now))
            deleteOverdueHtmlInfoHtmlid(row["id"], row["fileName"].stringValue());
    }
}

void HtmlGuaid::deleteOverdueHtmlInfoHtmlid(const Value& htmlId, const std::string& fileName) {
    // Without an open database only the folder is removed.
    if (auto db = Util::getCurrentUserInfo()->web().Htmldb; db && db->isOpen())
        if (auto s = db->run("DELETE FROM  htmlInfo WHERE id=?", {Value(htmlId.integerValue())}); !s)
            core::Log::line(s.error().message);
    // The row goes by id alone, and the folder by the stored name, only when that name is a page
    // name.
    if (HtmlDatabase::isPageFileName(fileName)) (void)FileManager::remove(HtmlDatabase::pagePath(fileName));
}

} // namespace school

#pragma once

#include "platform/foundation/Value.h"
#include "platform/net/HttpResponse.h"
#include "shell/ZipArchive.h"

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace school {

// Fetches the guide pages the service schedules: after each log-in it asks the API server
// for the list ("/getResources"), stores each page's row in the guide-page database,
// downloads the archives of pages not yet on disk and unpacks them into their folders, and
// removes pages past their end. The log-in screen shows them at a later start
// (HtmlGuaidOverlay).
//
// Only archives from the service's own configured origins are fetched, only ids and
// versions made of digits name folders, and an archive with an entry that would leave its
// folder, or one past the size limits (downloaded or unpacked), is refused whole.
class HtmlGuaid : public std::enable_shared_from_this<HtmlGuaid> {
public:
    using Value = foundation::Value;
    using DownloadSuccess = std::function<void(const net::HttpResponse&)>;
    using DownloadFailure = std::function<void(const net::HttpResponse&)>;

    // What a guide page may weigh: its archive as downloaded, and unpacked.
    static constexpr std::uint64_t kMaxArchiveBytes = 8u << 20;
    static ZipArchive::Limits archiveLimits();

    // The one instance (the environment's), made on first use.
    static std::shared_ptr<HtmlGuaid> HtmlGuaidObj();

    // The rows as they were before the latest fetch.
    Value HtmlInfoArr = Value::array({});
    // The download list: every page accepted by this run's answers, with "fileName" added,
    // once each (the latest item of the page).
    Value newHtmlInfoArr = Value::array({});

    // After each log-in: reads the rows, then asks for the list.
    void selectHtmlInfo();
    void getHtmlInfo();
    void inserthtmlInfoHtmlid(const Value& htmlId, const Value& url, const Value& version,
                              const Value& startTime, const Value& endTime, const Value& showTime,
                              const std::string& fileName);
    // Starts the downloads of the listed pages whose folders are missing and whose period has
    // not ended, then removes the pages past their end (without waiting for the downloads).
    void downloadHtmlFile();
    // One GET of url into the file savedPath (at most kMaxArchiveBytes); logs "下载成功" or
    // "下载失败".
    void downloadFileWithOption(const std::string& url, const std::string& savedPath, DownloadSuccess success,
                                DownloadFailure failure);
    void deleteOverdueFile();
    void deleteOverdueHtmlInfoHtmlid(const Value& htmlId, const std::string& fileName);

    // Whether the address lies on one of the service's configured servers.
    static bool isServiceAddress(const std::string& url);
    // The text of an id or a version when it is a whole number (a JSON integer, or a text of
    // digits); empty otherwise.
    static std::string digitsOf(const Value& value);

    // The list request and the downloads under way (tests wait for none).
    std::size_t transfersInFlight() const { return m_downloading.size() + (m_fetching ? 1 : 0); }

private:
    void htmlInfoAnswered(const net::HttpResponse& response);
    void pageDownloaded(const std::string& fileName, const std::string& zipPath);

    bool m_fetching = false;
    // Pages whose archive is being downloaded: one transfer per archive at a time.
    std::set<std::string> m_downloading;
};

} // namespace school

/*
 * Serves the app's public HTTP API: JSON POST routes through JsonRoutes, and plain GET routes for
 * guide archives, banner pictures, fixture web pages and an update page. VersionCheck keeps the
 * status and URL that /admin/version sets and /v2/app/version reads, guarded by a mutex because
 * the two servers' handlers may run on different threads. The GET handlers get the Store through
 * the withStore adapter and answer 404 when the store has no row or the file cannot be opened.
 */
#include "standin/ApiRoutes.h"

#include "standin/DeviceRecords.h"
#include "standin/JsonRoutes.h"
#include "standin/RouteContext.h"
#include "standin/Store.h"
#include "standin/Wire.h"

#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <sstream>

namespace standin {

using foundation::Value;

// Replaces status and URL together under the lock, so a reader never sees one without the other.
void VersionCheck::set(int status, std::string url) {
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_url = std::move(url);
}

void VersionCheck::setStatus(int status) {
    std::lock_guard lock(m_mutex);
    m_status = status;
}

// Returns copies under the lock, so the caller holds a consistent pair after the lock is released.
std::pair<int, std::string> VersionCheck::get() {
    std::lock_guard lock(m_mutex);
    return {m_status, m_url};
}

namespace {

// The device body: {"version": number, "type": number, "data": {six device fields}}.
bool isDeviceBody(const Value& body) {
    // "data" has six fields: five texts, plus "systemType" as a number. The top-level "version" is
    // a number while "data"."version" is a text.
    const Value& d = body["data"];
    if (!body["version"].isNumber() || !body["type"].isNumber() || !d.isDictionary()) return false;
    for (const char* key : {"version", "deviceToken", "deviceID", "systemVersion", "deviceModel"})
        if (!d[key].isText()) return false;
    return d["systemType"].isNumber();
}

// Seconds between two banner pictures.
constexpr int kBannerSeconds = 4;

std::string withWebServer(std::string text, const std::string& webServer) {
    const std::string marker = "${webServer}";
    for (std::size_t at = text.find(marker); at != std::string::npos;
         at = text.find(marker, at + webServer.size()))
        text.replace(at, marker.size(), webServer);
    return text;
}

// Escapes the four characters <, >, & and ". For example, a<b & "c" becomes a&lt;b &amp;
// &quot;c&quot;.
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The title is escaped in both places it appears. bodyHtml is inserted as HTML without escaping.
std::string htmlPage(const std::string& title, const std::string& bodyHtml) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>" +
           escapeHtml(title) + "</title></head>\n<body style=\"font-family:sans-serif;margin:16px\"><h1>" +
           escapeHtml(title) + "</h1>\n" + bodyHtml + "\n</body></html>\n";
}

// Answers 404 both for an unknown key and for a stored path that cannot be opened. Otherwise the
// whole file is read into memory and sent with the store's content type.
void serveStoredFile(Store& store, const std::string& key, httplib::Response& res) {
    const auto file = store.fileByKey(key);
    std::ifstream in;
    if (file) in.open(file->path, std::ios::binary);
    if (!file || !in) {
        res.status = 404;
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    res.set_content(ss.str(), file->contentType);
}

core::Result<Value> appVersion(const Call& call) {
    if (!isDeviceBody(call.body)) return badInput("the body must be the device body");
    // Answers whatever the admin set last, copied out under VersionCheck's lock.
    auto [status, url] = call.context.version.get();
    return Value::object({{"status", status}, {"url", url}});
}

core::Result<Value> putToken(const Call& call) {
    if (!isDeviceBody(call.body)) return badInput("the body must be the device body");
    // No session comes with it: the token goes to the device's row of no user, never to the row
    // a user's "/pushVersion" made, so no one can redirect another's pushes.
    // Bounded, as nothing else of nobody is: each text at a device's, and the rows an address
    // adds a day.
    auto kept = recordDeviceOf(call, call.body["data"]);
    // A store failure is a server failure. The two refusals below give the caller its own reason.
    if (!kept) return serverFailure(kept.error().message);
    if (*kept == DeviceRecording::TooLong) return refusedInput("a device field is too long");
    if (*kept == DeviceRecording::TooMany)
        return refusedInput("this address's new devices of the day are full");
    return Value::object({{"err", 0}});
}

core::Result<Value> getResources(const Call& call) {
    Value list = Value::array({});
    // Each URL ends in fileName + ".zip" under "/guide/", which the archive route serves only when
    // the name is digits, an underscore and digits.
    for (const auto& page : call.context.store.guidePages())
        list.append(Value::object({{"id", static_cast<long long>(page.id)},
                                   {"url", call.context.webServer + "/guide/" + page.fileName + ".zip"},
                                   {"version", static_cast<long long>(page.version)},
                                   {"startTime", page.startTime},
                                   {"endTime", page.endTime},
                                   {"showTime", static_cast<long long>(page.showTime)}}));
    return Value::object({{"err", 0}, {"data", list}});
}

// {"ssid", "data": {"showType": 1 message home, 2 apps tab}} -> {"err": 0, "data": {"pics":
// [{"picUrl", "url"}], "showTime"}}. The pictures need no credentials (they end in ".png").
core::Result<Value> getAdvertisementPic(const Call& call) {
    const std::string& baseUrl = call.context.webServer;
    // "showType" goes through readNumber. Types with no banners give an empty "pics" list, not an
    // error.
    const auto showType = readNumber(call.body["data"]["showType"]);
    if (!showType) return badInput("\"data\".\"showType\" must be a number");
    auto rows =
        call.context.store.query("SELECT id, link FROM banners WHERE showType=? ORDER BY id", {*showType});
    if (!rows) return serverFailure(rows.error().message);
    Value pics = Value::array({});
    for (const auto& r : *rows)
        pics.append(Value::object({{"picUrl", baseUrl + "/banner/" + r["id"].describe() + ".png"},
                                   {"url", withWebServer(r["link"].stringValue(), baseUrl)}}));
    return errWith(0, "data", Value::object({{"pics", pics}, {"showTime", kBannerSeconds}}));
}

// Archives are named by id and version only; anything else is not ours to serve.
void serveGuideArchive(Store& store, const httplib::Request& req, httplib::Response& res) {
    // The route's pattern allows only digits and one underscore in the name, so no path separator
    // reaches the file path.
    const std::string path = store.guideDir() + "/" + req.matches[1].str() + ".zip";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        res.status = 404;
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    res.set_content(ss.str(), "application/zip");
}

void serveBanner(Store& store, const httplib::Request& req, httplib::Response& res) {
    // The pattern limits the id to at most nine digits, so stoll cannot overflow here.
    auto rows = store.query("SELECT fileKey FROM banners WHERE id=?", {std::stoll(req.matches[1].str())});
    if (!rows || rows->empty()) {
        res.status = 404;
        return;
    }
    serveStoredFile(store, rows->front()["fileKey"].stringValue(), res);
}

// The service's own web pages (banner links, web apps, help): plain pages of the fixture.
void serveWebPage(Store& store, const httplib::Request& req, httplib::Response& res) {
    // Looks up the full request path as stored, so only an exact path string finds a page.
    auto rows = store.query("SELECT title, body FROM webPages WHERE path=?", {req.path});
    if (!rows || rows->empty()) {
        res.status = 404;
        return;
    }
    res.set_content(htmlPage(rows->front()["title"].stringValue(), rows->front()["body"].stringValue()),
                    "text/html; charset=utf-8");
}

void serveUpdatePage(const httplib::Request&, httplib::Response& res) {
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>更新</title></head>"
                    "<body><p>这是演示服务的更新页面。</p></body></html>",
                    "text/html; charset=utf-8");
}

} // namespace

void ApiRoutes::mount(const RouteContext& context) {
    JsonRoutes routes(context, context.http);
    routes.post("/v2/app/version", ResultCodes{"status", -1, -1, -1}, &appVersion);
    routes.post("/v2/app/putToken", ResultCodes{}, &putToken);
    routes.post("/v2/getResources", ResultCodes{}, &getResources, false);
    routes.postWithSession("/v2/getAdvertisementPic", ResultCodes{}, &getAdvertisementPic);

    Store& store = context.store;
    // Binds the store by reference into each GET handler, so the Store must outlive the HTTP
    // server.
    auto withStore = [&store](void (*serve)(Store&, const httplib::Request&, httplib::Response&)) {
        return
            [&store, serve](const httplib::Request& req, httplib::Response& res) { serve(store, req, res); };
    };
    context.http.Get(R"(/guide/([0-9]{1,18}_[0-9]{1,18})\.zip)", withStore(&serveGuideArchive));
    context.http.Get(R"(/banner/([0-9]{1,9})\.png)", withStore(&serveBanner));
    // One of four prefixes, then 1 to 120 characters of letters, digits, "_", ".", "/" or "-". The
    // page itself is looked up by the full path.
    context.http.Get(R"(/(banner|web|phone|notice)/[A-Za-z0-9_./-]{1,120})", withStore(&serveWebPage));
    context.http.Get("/update", &serveUpdatePage);
}

} // namespace standin

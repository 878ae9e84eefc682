#include "standin/ApiRoutes.h"

#include "standin/JsonRoutes.h"
#include "standin/Store.h"

#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <sstream>

namespace standin {

using foundation::Value;

void VersionCheck::set(int status, std::string url) {
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_url = std::move(url);
}

void VersionCheck::setStatus(int status) {
    std::lock_guard lock(m_mutex);
    m_status = status;
}

std::pair<int, std::string> VersionCheck::get() {
    std::lock_guard lock(m_mutex);
    return {m_status, m_url};
}

namespace {

// The device body: {"version": number, "type": number, "data": {six device fields}}.
bool isDeviceBody(const Value& body) {
    const Value& d = body["data"];
    if (!body["version"].isNumber() || !body["type"].isNumber() || !d.isDictionary()) return false;
    for (const char* key : {"version", "deviceToken", "deviceID", "systemVersion", "deviceModel"})
        if (!d[key].isText()) return false;
    return d["systemType"].isNumber();
}

} // namespace

void ApiRoutes::mount(httplib::Server& server, Store& store, Faults& faults, VersionCheck& version,
                      const std::string& baseUrl) {
    JsonRoutes routes(server, faults, store);

    routes.post("/v2/app/version", ResultCodes{"status", -1, -1, -1},
                [&version](const Value& body) -> core::Result<Value> {
                    if (!isDeviceBody(body)) return badInput("the body must be the device body");
                    auto [status, url] = version.get();
                    return Value::object({{"status", status}, {"url", url}});
                });

    routes.post("/v2/app/putToken", ResultCodes{}, [&store](const Value& body) -> core::Result<Value> {
        if (!isDeviceBody(body)) return badInput("the body must be the device body");
        // No session comes with it: the token goes to the device's row of no user, never to
        // the row a user's "/pushVersion" made, so no one can redirect another's pushes.
        if (auto s = store.recordDevice(0, body["data"]); !s) return serverFailure(s.error().message);
        return Value::object({{"err", 0}});
    });

    routes.post(
        "/v2/getResources", ResultCodes{},
        [&store, baseUrl](const Value&) -> core::Result<Value> {
            Value list = Value::array({});
            for (const auto& page : store.guidePages())
                list.append(Value::object({{"id", static_cast<long long>(page.id)},
                                           {"url", baseUrl + "/guide/" + page.fileName + ".zip"},
                                           {"version", static_cast<long long>(page.version)},
                                           {"startTime", page.startTime},
                                           {"endTime", page.endTime},
                                           {"showTime", static_cast<long long>(page.showTime)}}));
            return Value::object({{"err", 0}, {"data", list}});
        },
        false);

    // Archives are named by id and version only; anything else is not ours to serve.
    server.Get(R"(/guide/([0-9]{1,18}_[0-9]{1,18})\.zip)",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   const std::string path = store.guideDir() + "/" + req.matches[1].str() + ".zip";
                   std::ifstream in(path, std::ios::binary);
                   if (!in) {
                       res.status = 404;
                       return;
                   }
                   std::ostringstream ss;
                   ss << in.rdbuf();
                   res.set_content(ss.str(), "application/zip");
               });

    server.Get("/update", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>更新</title></head>"
                        "<body><p>这是演示服务的更新页面。</p></body></html>",
                        "text/html; charset=utf-8");
    });
}

} // namespace standin

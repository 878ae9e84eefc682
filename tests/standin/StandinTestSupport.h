#pragma once

#include "platform/crypto/Crypto.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "standin/Service.h"
#include "standin/Store.h"
#include "tests/support/standin_clock.h"

#include <filesystem>
#include <httplib.h>
#include <memory>
#include <string>

namespace standin::test {

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "standin-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string path;
};

inline constexpr const char* kPassPhrase = "test-pass-phrase-0123456789-abcdefghijklmnopqrstuvw";
inline constexpr const char* kAdminToken = "test-admin-token-0123456789";

// Free ports, a small upload limit (so oversized cases stay small), a known admin token.
inline Settings testSettings(const std::string& dataDir) {
    Settings s;
    s.dataDir = dataDir;
    s.setPortBase(0);
    s.socketPassPhrase = kPassPhrase;
    s.adminToken = kAdminToken;
    s.maxUploadBytes = 64 * 1024;
    s.maxJsonBodyBytes = 16 * 1024;
    s.passwordHashIterations = 1000; // the least the settings take: tests log in often
    return s;
}

// The text that many times over ("爸" 33 times: a relation one character too long).
inline std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct Answer {
    int status = 0; // 0: no answer (see error)
    httplib::Error error = httplib::Error::Success;
    foundation::Value body; // parsed JSON, nothing when the body is not JSON
    std::string raw;
};

inline Answer toAnswer(const httplib::Result& r) {
    Answer a;
    a.error = r.error();
    if (!r) return a;
    a.status = r->status;
    a.raw = r->body;
    if (auto v = foundation::json::parse(r->body)) a.body = v.value();
    return a;
}

inline Answer postJson(httplib::Client& client, const std::string& path, const std::string& body,
                       const httplib::Headers& headers = {}) {
    return toAnswer(client.Post(path, headers, body, "application/json"));
}

inline Answer postJson(httplib::Client& client, const std::string& path, const foundation::Value& body,
                       const httplib::Headers& headers = {}) {
    return postJson(client, path, foundation::json::write(body).value(), headers);
}

// Asks "/v2/sms" on the security listener for a code to the phone: the answer's "state".
inline int sms(httplib::Client& security, int type, const std::string& phone, const std::string& account,
               int utype) {
    return postJson(security, "/v2/sms",
                    foundation::Value::object(
                        {{"type", type}, {"sjhm", phone}, {"account", account}, {"utype", utype}}))
        .body["state"]
        .intValue();
}

// The code the number can use now, as the admin interface shows it; "" when none.
inline std::string smsCode(httplib::Client& admin, const std::string& phone) {
    return postJson(admin, "/admin/sms", foundation::Value::object({{"phone", phone}}),
                    {{"X-Admin-Token", kAdminToken}})
        .body["code"]
        .stringValue();
}

// Resets the account's password to the given one with an SMS code at "/v2/find": the answer's "state".
inline int find(httplib::Client& security, const std::string& account, const std::string& phone,
                const std::string& code, const std::string& password = "newpass1") {
    return postJson(security, "/v2/find",
                    foundation::Value::object({{"account", account},
                                               {"sjhm", phone},
                                               {"smscode", code},
                                               {"password", crypto::md5Hex(password)}}))
        .body["state"]
        .intValue();
}

// The file server's Basic credentials of a session.
inline httplib::Headers basic(const std::string& password, const std::string& user = "ssid") {
    return {{"Authorization", "Basic " + foundation::base64::encode(user + ":" + password)}};
}

// An upload's form as the client sends it: every file part is labelled "multipart/form-data".
inline httplib::MultipartFormDataItems uploadForm(const std::string& ssid, const std::string& location,
                                                  const std::string& bytes,
                                                  const std::string& fileName = "upload.jpg") {
    return {{"ssid", ssid, "", ""},
            {"location", location, "", ""},
            {"filename", bytes, fileName, "multipart/form-data"}};
}

// A stand-in running in this process on free ports, with clients for its listeners. Its locks,
// codes and bounds run on `clock`, which the test moves on.
class RunningStandin {
public:
    explicit RunningStandin(Settings settings) : service(onClock(std::move(settings))) {}
    RunningStandin() : service(onClock(testSettings(dir.path))) {}

    core::Status start() { return service.start(); }

    std::unique_ptr<httplib::Client> security(bool trustTestCa = true) {
        auto c = std::make_unique<httplib::Client>("https://127.0.0.1:" +
                                                   std::to_string(service.ports().security));
        if (trustTestCa) c->set_ca_cert_path(service.certificates().caCert);
        return limited(std::move(c));
    }
    std::unique_ptr<httplib::Client> http() { return plain(service.ports().http); }
    std::unique_ptr<httplib::Client> files() { return plain(service.ports().file); }
    std::unique_ptr<httplib::Client> admin() { return plain(service.ports().admin); }

    struct Session {
        std::string ssid;
        std::int64_t uid = 0;
    };
    // Logs in as the client does (the password's MD5); an empty ssid when refused.
    Session login(const std::string& account, const std::string& password) {
        auto client = security();
        const Answer a = postJson(
            *client, "/v2/login",
            foundation::Value::object({{"account", account}, {"password", crypto::md5Hex(password)}}));
        return {a.body["info"]["ssid"].stringValue(), a.body["info"]["uid"].integerValue()};
    }

    TempDir dir; // declared first: it outlives the service that writes into it
    test_support::StandinClock clock;
    Service service;

private:
    Settings onClock(Settings settings) {
        settings.now = clock.function();
        return settings;
    }
    std::unique_ptr<httplib::Client> plain(int port) {
        return limited(std::make_unique<httplib::Client>("http://127.0.0.1:" + std::to_string(port)));
    }
    // Bounded waits: a stand-in that stopped answering fails the test instead of hanging it. A
    // minute each, which a sanitizer build on a loaded machine never needs.
    static std::unique_ptr<httplib::Client> limited(std::unique_ptr<httplib::Client> c) {
        c->set_connection_timeout(60);
        c->set_read_timeout(60);
        c->set_write_timeout(60);
        return c;
    }
};

// One stand-in shared by the tests of this executable that only read the seeded school
// or make their own sessions; started on first use, stopped before the program ends.
RunningStandin& sharedStandin();

} // namespace standin::test

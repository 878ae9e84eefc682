// The API server: version check, guide pages and their archives.

#include "StandinTestSupport.h"

#include <gtest/gtest.h>
#include <unzip.h>

namespace standin::test {
namespace {

using foundation::Value;

// Version-check body describing a device. It is sent unchanged each time, so only the admin's
// settings change the answer.
Value deviceBody() {
    return Value::object({{"version", 1},
                          {"type", 1},
                          {"data", Value::object({{"systemType", 1},
                                                  {"version", "1.0"},
                                                  {"deviceToken", ""},
                                                  {"deviceID", "D1"},
                                                  {"systemVersion", "12.0"},
                                                  {"deviceModel", "Linux"}})}});
}

// Admin header; the version test below relies on it being accepted.
const httplib::Headers kAdmin{{"X-Admin-Token", kAdminToken}};

TEST(StandinVersion, AnswersTheConfiguredStatusUntilTheAdminChangesIt) {
    RunningStandin s; // its own: the test changes what the version check says
    ASSERT_TRUE(s.start());
    auto api = s.http();
    Answer a = postJson(*api, "/v2/app/version", deviceBody());
    EXPECT_EQ(a.body["status"], Value(1));
    // By default the update address points at the service's own HTTP port.
    EXPECT_EQ(a.body["url"].stringValue(),
              "http://127.0.0.1:" + std::to_string(s.service.ports().http) + "/update");

    auto admin = s.admin();
    // Setting both fields replaces both, and the answer then holds nothing else.
    EXPECT_EQ(postJson(*admin, "/admin/version",
                       Value::object({{"status", 3}, {"url", "http://127.0.0.1/new"}}), kAdmin)
                  .body["err"],
              Value(0));
    a = postJson(*api, "/v2/app/version", deviceBody());
    EXPECT_EQ(a.body, Value::object({{"status", 3}, {"url", "http://127.0.0.1/new"}}));

    // The status alone keeps the address.
    postJson(*admin, "/admin/version", Value::object({{"status", 2}}), kAdmin);
    EXPECT_EQ(postJson(*api, "/v2/app/version", deviceBody()).body,
              Value::object({{"status", 2}, {"url", "http://127.0.0.1/new"}}));
}

// Reads the named entry of a zip archive held in memory, through a temporary file.
std::optional<std::string> unzipEntry(const std::string& archive, const std::string& name) {
    TempDir dir;
    const std::string path = dir.path + "/a.zip";
    { std::ofstream(path, std::ios::binary) << archive; }
    unzFile zf = unzOpen64(path.c_str());
    if (!zf) return std::nullopt;
    std::optional<std::string> out;
    // The 1 asks for a case-sensitive name match. The entry is read only if it is found and opens.
    if (unzLocateFile(zf, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
        std::string text;
        char buf[4096];
        int n = 0;
        // unzReadCurrentFile returns the bytes read, 0 at the end of the entry, and a negative
        // code on error.
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(n));
        // Only a read that reached the end yields text. An error leaves the result empty even if
        // some bytes were read.
        if (n == 0) out = text;
        unzCloseCurrentFile(zf);
    }
    unzClose(zf);
    return out;
}

TEST(StandinGuidePages, ListPagesWhoseArchivesHoldAnIndexPage) {
    auto& s = sharedStandin();
    auto api = s.http();
    // The request carries no body at all.
    const Answer list = toAnswer(api->Post("/v2/getResources", "", "application/json"));
    ASSERT_EQ(list.body["err"], Value(0)) << list.raw;
    // Two pages are listed; only the first is checked field by field.
    ASSERT_EQ(list.body["data"].size(), 2u);
    const Value& page = list.body["data"][0];
    EXPECT_EQ(page["id"], Value(1));
    EXPECT_EQ(page["version"], Value(1));
    EXPECT_EQ(page["showTime"], Value(3));
    EXPECT_EQ(page["startTime"], Value("2024-01-01 00:00:00"));
    const std::string prefix = "http://127.0.0.1:" + std::to_string(s.service.ports().http);
    // The archive address is built from the service's own HTTP port.
    ASSERT_EQ(page["url"].stringValue(), prefix + "/guide/1_1.zip");

    auto archive = api->Get("/guide/1_1.zip");
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->status, 200);
    const auto index = unzipEntry(archive->body, "index.html");
    ASSERT_TRUE(index);
    EXPECT_NE(index->find("<html>"), std::string::npos);

    // All three get 404: an archive that is not listed, an encoded path leading out of the guide
    // folder, and a listed name with an extra suffix.
    for (const char* path : {"/guide/9_9.zip", "/guide/..%2Fstandin.db", "/guide/1_1.zip.part"}) {
        auto r = api->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << path;
    }
}

} // namespace
} // namespace standin::test

/*
 * Checks the app list the service gives each signed-in user, and how the admin interface edits it.
 * listApps fetches the list for a session, and appNames keeps the names in answer order, so every
 * comparison also checks order. The first test uses the shared service and follows each app's icon
 * to the file server, with the session as Basic credentials. The second test starts its own
 * service because it adds, renames and withdraws apps; its list counts depend on that order of
 * calls.
 */
#include "platform/foundation/Base64.h"
#include "tests/standin/StandinTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace standin::test {
namespace {

using foundation::Value;

// systemType defaults to the number 1. Passing the text "1" is answered with 400, as the first
// test checks.
Answer listApps(RunningStandin& s, const std::string& ssid, Value systemType = Value(1)) {
    auto api = s.http();
    return postJson(*api, "/v2/getSudoku",
                    Value::object({{"ssid", ssid}, {"data", Value::object({{"systemType", systemType}})}}));
}

// Collects app names in the order the answer lists them.
std::vector<std::string> appNames(const Answer& a) {
    std::vector<std::string> out;
    for (const Value& app : a.body["data"].items())
        out.push_back(app["name"].text());
    return out;
}

TEST(StandinApps, EachUserTypeGetsItsAppsInOrderWithPicturesAndAddressesOfTheService) {
    auto& s = sharedStandin();
    const std::string web = "http://127.0.0.1:" + std::to_string(s.service.ports().http);
    const std::string files = "http://127.0.0.1:" + std::to_string(s.service.ports().file) + "/";
    struct Case {
        const char* account;
        const char* password;
        std::vector<std::string> names;
    };
    // Expected names in order for a parent, a teacher and a student account; the student gets four
    // apps.
    const Case cases[] = {
        {"13900000001", "parent01", {"作业本", "成绩单", "课程表", "请假条", "校园新闻", "家长课堂"}},
        {"13800000001", "teach001", {"作业本", "成绩单", "课程表", "请假条", "校园新闻", "班级管理"}},
        {"202301010001", "stu0101", {"作业本", "成绩单", "课程表", "校园新闻"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        const auto session = s.login(c.account, c.password);
        const Answer a = listApps(s, session.ssid);
        ASSERT_EQ(a.body["err"], Value(0)) << a.raw;
        EXPECT_EQ(appNames(a), c.names) << "the withdrawn album is listed to no one";
        const Value& homework = a.body["data"].items()[0];
        // The homework address ends in "?token" with no equals sign, exactly as listed.
        EXPECT_EQ(homework["openUrl"], Value(web + "/apps/homework/index.html?token"));
        EXPECT_EQ(homework["id"], Value(31));
        EXPECT_EQ(homework["userTypes"], Value("1,2,4"));
        for (const Value& app : a.body["data"].items()) {
            const std::string url = app["openUrl"].text();
            // rfind with start 0 checks only for a prefix: each open address must begin with the
            // service's web address.
            EXPECT_EQ(url.rfind(web + "/", 0), 0u) << url;
            EXPECT_NE(url.find("token"), std::string::npos) << url;
            const std::string icon = app["icon"].text();
            ASSERT_EQ(icon.rfind(files, 0), 0u) << icon;
            // The icon path is what follows the file server's address. It is fetched with the
            // session as Basic credentials, user name ssid.
            auto picture = s.files()->Get(
                "/" + icon.substr(files.size()),
                {{"Authorization", "Basic " + foundation::base64::encode("ssid:" + session.ssid)}});
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->status, 200);
            // The first four bytes are the PNG signature.
            EXPECT_EQ(picture->body.substr(0, 4), "\x89PNG");
        }
    }
    // The scores app keeps its second parameter; its page is served.
    const auto parent = s.login("13900000001", "parent01");
    // Index 1 is the scores app, second in every list above.
    const std::string scores = listApps(s, parent.ssid).body["data"].items()[1]["openUrl"].text();
    EXPECT_EQ(scores, web + "/web/apps/scores?token=&term=2024");
    // Requests only the path part after the web address, from the same HTTP server.
    auto page = s.http()->Get(scores.substr(web.size()));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);

    EXPECT_EQ(listApps(s, parent.ssid, Value("1")).status, 400);
    // An unknown session gets err 30 rather than an HTTP error.
    EXPECT_EQ(listApps(s, "no-such-session").body["err"], Value(30));
}

TEST(StandinApps, TheAdminInterfaceAddsChangesAndWithdrawsApps) {
    // Uses its own service because the app list is changed.
    RunningStandin s;
    ASSERT_TRUE(s.start());
    const auto parent = s.login("13900000001", "parent01");
    auto admin = s.admin();
    const httplib::Headers token{{"X-Admin-Token", kAdminToken}};
    auto adminPost = [&](const char* path, const Value& body) { return postJson(*admin, path, body, token); };

    // The ${webServer} placeholder in openUrl is replaced with the service's address when listed,
    // as the prefix check below shows.
    const Value added = Value::object({{"id", 50},
                                       {"orderId", 0},
                                       {"name", "图书馆"},
                                       {"openUrl", "${webServer}/web/apps/library?token="},
                                       {"userTypes", "1"}});
    EXPECT_EQ(adminPost("/admin/app", added).body, Value::object({{"err", 0}, {"added", true}}));
    const Answer listed = listApps(s, parent.ssid);
    std::vector<std::string> names = appNames(listed);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "图书馆");
    EXPECT_EQ(listed.body["data"].items()[0]["openUrl"].text().rfind("http://127.0.0.1:", 0), 0u);

    // Posting an existing id updates it and reports added false. orderId 9 moves it to the end of
    // the list.
    EXPECT_EQ(adminPost("/admin/app", Value::object({{"id", 50}, {"name", "新图书馆"}, {"orderId", 9}})).body,
              Value::object({{"err", 0}, {"added", false}}));
    names = appNames(listApps(s, parent.ssid));
    EXPECT_EQ(names.back(), "新图书馆");

    EXPECT_EQ(adminPost("/admin/app/withdraw", Value::object({{"id", 31}})).body,
              Value::object({{"err", 0}}));
    names = appNames(listApps(s, parent.ssid));
    EXPECT_EQ(std::count(names.begin(), names.end(), "作业本"), 0);
    // The parent's 6 apps plus the library make 7; withdrawing homework (id 31) leaves 6.
    EXPECT_EQ(names.size(), 6u);

    // Refusals: an unknown app, a new one without its fields, wrong types, no token.
    EXPECT_EQ(adminPost("/admin/app/withdraw", Value::object({{"id", 999}})).body["err"], Value(2));
    // A new id without openUrl, orderId and userTypes is refused with 400.
    EXPECT_EQ(adminPost("/admin/app", Value::object({{"id", 51}, {"name", "缺字段"}})).status, 400);
    // An id given as text, or a name given as a number, is refused with 400.
    EXPECT_EQ(adminPost("/admin/app", Value::object({{"id", "50"}})).status, 400);
    EXPECT_EQ(adminPost("/admin/app", Value::object({{"id", 50}, {"name", 7}})).status, 400);
    EXPECT_EQ(postJson(*admin, "/admin/app/withdraw", Value::object({{"id", 32}})).status, 401);
    // Still 6 apps, so none of the refusals changed the list.
    EXPECT_EQ(appNames(listApps(s, parent.ssid)).size(), 6u);
}

} // namespace
} // namespace standin::test

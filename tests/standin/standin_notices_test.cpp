// The notice lists of the security server ("/v4/all", "/v4/flush") and the banners and web
// pages of the API server, against the seeded school.

#include "StandinTestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace standin::test {
namespace {

using foundation::Value;

std::vector<std::int64_t> idsOf(const Value& list) {
    std::vector<std::int64_t> out;
    for (const auto& n : list.items())
        out.push_back(n["id"].integerValue());
    return out;
}

// Logs in as a seeded parent and compares the exact id order of the whole "/v4/all" list, so any
// change in the seed data or in how the list is sorted shows up here.
TEST(StandinNotices, AllGivesTheNewestOfEachCategoryTheUserReceives) {
    auto& s = sharedStandin();
    const auto parent = s.login("13900000001", "parent01");
    auto security = s.security();
    const Answer a = postJson(*security, "/v4/all", Value::object({{"ssid", parent.ssid}}));
    ASSERT_EQ(a.body["err"], Value(0)) << a.raw;
    // The first five ids are the same newest-first student news that the flush test pages through.
    // The run 9015, 9014, 9013, 9012, 9004 is in the same order as that test's category 3 page.
    EXPECT_EQ(idsOf(a.body["data"]),
              (std::vector<std::int64_t>{9009, 9008, 9007, 9006, 9001, 9011, 9010, 9003, 9018, 9015, 9014,
                                         9013, 9012, 9004, 9016, 9005}));
    // Index 7 is 9003, the last of the three ids between the student news and 9018. It is the
    // notice checked as category 2 with operation type 1 and an app link.
    const Value& app = a.body["data"][7];
    // Only presence is checked for these keys, not their values, so a notice passes whatever each
    // field holds.
    for (const char* key : {"id", "category", "icon", "deleteAfterOpen", "operationType", "time", "title",
                            "subTitle", "msg", "relateType", "relateId"})
        EXPECT_TRUE(app.contains(key)) << key;
    EXPECT_EQ(app["category"], Value(2));
    EXPECT_EQ(app["operationType"], Value(1));
    // The URL carries the port the HTTP server actually got at start, so a fixed address in the
    // seed data would fail here. It ends at "ssid=" with nothing filled in.
    EXPECT_EQ(app["msg"]["app"]["openUrl"].text(),
              "http://127.0.0.1:" + std::to_string(s.service.ports().http) +
                  "/apps/homework/index.html?ssid=")
        << "the web server's own address is put in";
    // Element 0, notice 9009, is marked to be deleted once opened.
    EXPECT_EQ(a.body["data"][0]["deleteAfterOpen"], Value(1));

    // A teacher gets no student news of others' children; no session, no list.
    const auto teacher = s.login("13800000001", "teach001");
    // Only the category of each notice is checked, so an empty list for the teacher also passes.
    const Value teacherList =
        postJson(*security, "/v4/all", Value::object({{"ssid", teacher.ssid}})).body["data"];
    for (const auto& n : teacherList.items())
        EXPECT_NE(n["category"], Value(1));
    // The whole body is compared for equality, so the answer must hold exactly err 30 and its
    // message, with no other field.
    EXPECT_EQ(postJson(*security, "/v4/all", Value::object({})).body,
              Value::object({{"err", 30}, {"msg", "the session is not valid"}}));
    EXPECT_EQ(postJson(*security, "/v2/v4/all", Value::object({{"ssid", parent.ssid}})).status, 404)
        << "at the server's root, not under /v2";
}

// Pages through one category with two cursors. oldMsgId moves towards older notices and newMsgId
// towards newer ones, and 0 in either means no cursor from that end.
TEST(StandinNotices, FlushPagesOneCategoryFromEitherEnd) {
    auto& s = sharedStandin();
    const auto parent = s.login("13900000001", "parent01");
    auto security = s.security();
    // Every argument is a Value, so a case can pass a string where a number is expected, or the
    // reverse, to test how types are checked.
    auto flush = [&](Value belonging, Value newId, Value oldId, Value size) {
        Value body = Value::object({{"ssid", parent.ssid},
                                    {"msgBelonging", belonging},
                                    {"newMsgId", newId},
                                    {"oldMsgId", oldId},
                                    {"pageSize", size}});
        return postJson(*security, "/v4/flush", body);
    };
    // The parent's student news, newest first: 9009, 9008, 9007, 9006, 9001.
    struct Case {
        const char* name;
        // Most cases pass the category and cursors as strings and the page size as a number.
        // Category 3 given as a bare number is accepted too.
        Value belonging, newId, oldId, size;
        std::vector<std::int64_t> ids;
    };
    // "pull-up after 9008" skips 9009 and 9008 and gives the next two older ones, 9007 and 9006.
    // "pull-down after 9006" gives the two just newer than 9006, still listed newest first, as
    // 9008 and 9007. A cursor at either end, or on 9002, which is not in the parent's list, gives
    // an empty page.
    const Case cases[] = {
        {"first load", "1", "0", 0, 30, {9009, 9008, 9007, 9006, 9001}},
        {"newest page of two", "1", "0", 0, 2, {9009, 9008}},
        {"pull-up after 9008", "1", "0", "9008", 2, {9007, 9006}},
        {"pull-up after the last", "1", "0", "9001", 30, {}},
        {"pull-down after 9006: the ones right after it", "1", "9006", 0, 2, {9008, 9007}},
        {"pull-down at the newest", "1", "9009", 0, 30, {}},
        {"a cursor of another's notice", "1", "0", "9002", 30, {}},
        {"category as a number", 3, "0", 0, 30, {9015, 9014, 9013, 9012, 9004}},
        {"category 5", "5", "0", 0, 30, {}},
    };
    // Every case must answer err 0, even when its page is empty, so an empty page is never an
    // error.
    for (const auto& c : cases) {
        const Answer a = flush(c.belonging, c.newId, c.oldId, c.size);
        EXPECT_EQ(a.body["err"], Value(0)) << c.name << " " << a.raw;
        EXPECT_EQ(idsOf(a.body["data"]), c.ids) << c.name;
    }
    // Malformed requests are HTTP errors; a page size out of range is the service's refusal.
    for (const auto& [bad, status] :
         {std::pair{flush("x", "0", 0, 30), 400}, std::pair{flush("1", "-1", 0, 30), 400},
          std::pair{flush("1", "0", 0, 0), 200}, std::pair{flush("1", "0", 0, "30"), 400}}) {
        // The status shows where the request was refused: 400 for the non-numeric category, the
        // negative cursor and the page size given as a string; 200 for a page size of 0. All four
        // carry err 90.
        EXPECT_EQ(bad.status, status) << bad.raw;
        EXPECT_EQ(bad.body["err"], Value(90));
    }
    // The body also lacks the cursors and page size, yet the answer is err 30 and not 90, so the
    // session refusal comes first.
    EXPECT_EQ(postJson(*security, "/v4/flush", Value::object({{"ssid", "nobody"}, {"msgBelonging", "1"}}))
                  .body["err"],
              Value(30));
}

// Gets the home banners (showType 1) with a session, then fetches each picture and linked page
// with plain GETs that carry no ssid.
TEST(StandinBanners, PicturesAndTheirPagesNeedNoCredentials) {
    auto& s = sharedStandin();
    const auto parent = s.login("13900000001", "parent01");
    auto api = s.http();
    // Every URL the service hands out starts with this base. It is cut off to leave the path that
    // each GET below requests.
    const std::string web = "http://127.0.0.1:" + std::to_string(s.service.ports().http);
    auto banners = [&](Value showType) {
        return postJson(
            *api, "/v2/getAdvertisementPic",
            Value::object({{"ssid", parent.ssid}, {"data", Value::object({{"showType", showType}})}}));
    };
    const Answer home = banners(1);
    ASSERT_EQ(home.body["err"], Value(0)) << home.raw;
    // The home banners come with a showTime of 4 and exactly three pictures.
    EXPECT_EQ(home.body["data"]["showTime"], Value(4));
    const Value& pics = home.body["data"]["pics"];
    ASSERT_EQ(pics.size(), 3u);
    std::set<std::string> pictures;
    for (const auto& pic : pics.items()) {
        const std::string url = pic["picUrl"].text();
        // rfind at position 0 is a prefix test: the URL must start with the web base followed by
        // "/banner/".
        ASSERT_EQ(url.rfind(web + "/banner/", 0), 0u) << url;
        EXPECT_EQ(url.substr(url.size() - 4), ".png") << "so the client sends no credentials";
        // Only the path is requested, for example "/banner/1.png" once the base is dropped.
        auto picture = api->Get(url.substr(web.size()));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->status, 200);
        // The body must begin with the PNG signature and be sent as image/png.
        EXPECT_EQ(picture->body.substr(0, 4), "\x89PNG");
        EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
        // Bodies go into a set, so identical images collapse into one. The count after the loop
        // then demands three distinct pictures.
        pictures.insert(picture->body);
        const std::string link = pic["url"].text();
        ASSERT_EQ(link.rfind(web + "/", 0), 0u) << "links stay on the service's own origin";
        // The linked page must answer 200 and contain an h1 heading.
        auto page = api->Get(link.substr(web.size()));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("<h1>"), std::string::npos);
    }
    EXPECT_EQ(pictures.size(), 3u) << "each banner is a picture of its own";
    // showType 2 has one banner, and an unknown showType 9 gives an empty list rather than an
    // error. The string "1" is rejected with 400.
    EXPECT_EQ(banners(2).body["data"]["pics"].size(), 1u);
    EXPECT_EQ(banners(9).body["data"]["pics"].size(), 0u);
    EXPECT_EQ(banners("1").status, 400);
    // With no ssid the request is refused with err 30, even though its data is well formed.
    EXPECT_EQ(
        postJson(*api, "/v2/getAdvertisementPic", Value::object({{"data", Value::object({{"showType", 1}})}}))
            .body["err"],
        Value(30));
    // Unknown banner numbers, a path that climbs out of /web with "..", and a missing page all
    // answer 404, so standin.db is not reachable through the web path.
    for (const char* missing : {"/banner/99.png", "/banner/99.html", "/web/../standin.db", "/web/nothing"}) {
        auto r = api->Get(missing);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 404) << missing;
    }
}

} // namespace
} // namespace standin::test

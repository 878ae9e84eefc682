// The circle server against the seeded school: who sees which posts, paging by post ids,
// praise and comments of the posts one may see, praising.

#include "StandinTestSupport.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// The seeded posts in the order of their ids (1 to 8) and their audiences: 1 everyone,
// 2 parents, 3 teachers, 4 students, 5 parents and teachers (by 13900000001), 6 parents and
// students (by 202301010001), 7 teachers and students, 8 everyone (150 comments).
std::vector<std::int64_t> postIds(const Value& answer) {
    // Collects each list entry's postId in answer order. Feeds are expected newest first, so a
    // page of posts 8, 6 and 5 reads back as {8, 6, 5}.
    std::vector<std::int64_t> out;
    for (const auto& item : answer["data"]["list"].items())
        out.push_back(item["postId"].integerValue());
    return out;
}

// Wraps the members as the request's "data" object; runCircle adds the session id at the top level
// afterwards.
Value blogData(std::initializer_list<std::pair<std::string, Value>> members) {
    return Value::object({{"data", Value::object(members)}});
}

// A lookBlog request. uid "" asks for the feed of all posters, and a uid for that poster's posts
// only. As the cases below expect, "-1" for both bounds gives the whole feed. An afterId gives
// posts older than it: (8, 6) yields 5, 2 and 1. An afterId of "-1" with a beforeId gives posts
// newer than the beforeId: ("5", "-1") yields 8 and 6.
Value blogPage(const char* uid, Value beforeId, Value afterId) {
    return blogData({{"uid", uid},
                     {"userType", "1"},
                     {"beforeId", std::move(beforeId)},
                     {"afterId", std::move(afterId)}});
}

// One circle call made as `account`. `err` is the expected result code, and `check` inspects the
// answer further only when that code matched. `status` defaults to 200 because most refusals are
// still successful HTTP answers.
struct CircleCase {
    const char* name;
    const char* account;
    const char* password;
    const char* path;
    Value body;
    int err;
    std::function<void(const Value&)> check = nullptr;
    int status = 200;
};

void runCircle(RunningStandin& s, const std::vector<CircleCase>& cases) {
    auto http = s.http();
    // Sessions are cached per account for one runCircle call. The map's operator[] creates an
    // empty string on first use, which triggers the login, so each account logs in once.
    std::map<std::string, std::string> sessions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value body = c.body;
        auto& ssid = sessions[c.account];
        if (ssid.empty()) ssid = s.login(c.account, c.password).ssid;
        // The ssid is set on a copy, leaving the case's body unchanged.
        body.set("ssid", ssid);
        const Answer a = postJson(*http, c.path, body);
        EXPECT_EQ(a.status, c.status) << a.raw;
        EXPECT_EQ(a.body["err"], Value(c.err)) << a.raw;
        // The check runs only when the code matched, so an error answer does not also fail on
        // indexing members it lacks.
        if (c.check && a.body["err"] == Value(c.err)) c.check(a.body);
    }
}

using PostIds = std::vector<std::int64_t>;

// Feeds of a parent, a teacher and a student against the seeded audiences, then one poster's posts
// and paging in both directions.
TEST(StandinCircle, EachUserSeesThePostsOfItsRolesAndItsOwnPageByPage) {
    const char* parent = "13900000001";
    // A page without posts is a success with an empty list.
    const auto noPosts = [](const Value& a) { EXPECT_EQ(a["data"]["list"], Value::array({})); };
    runCircle(
        sharedStandin(),
        {
            {"a parent's feed", parent, "parent01", "/v2/blog/lookBlog", blogPage("", "-1", "-1"), 0,
             [](const Value& a) {
                 // A parent sees the posts for everyone or for parents: 8, 6, 5, 2 and 1 of the
                 // seeded audiences, newest first.
                 EXPECT_EQ(postIds(a), (PostIds{8, 6, 5, 2, 1}));
                 // Index 4 is the oldest entry of the page, post 1.
                 const Value& first = a["data"]["list"][4];
                 EXPECT_EQ(first["uid"], Value(10001));
                 EXPECT_EQ(first["xm"], Value("王丽"));
                 EXPECT_EQ(first["nick"], Value("王老师"));
                 // The audience comes back as comma-separated text.
                 EXPECT_EQ(first["range"], Value("1,2,4"));
                 EXPECT_EQ(first["files"].size(), 3u);
                 // Only the length of the cover text is checked, 24 characters.
                 EXPECT_EQ(first["topIcon"].text().size(), 24u) << "the poster's cover";
                 EXPECT_EQ(first["sendTime"], Value("2024-09-02 08:30:00"));
                 // Index 2 is post 5. std::string::find counts bytes, so 9 means the word begins
                 // nine bytes into the content's UTF-8 text.
                 EXPECT_EQ(a["data"]["list"][2]["content"].text().find("作业"), 9u);
             }},
            {"a teacher's feed holds her own post for teachers", "13800000001", "teach001",
             "/v2/blog/lookBlog", blogPage("", "-1", "-1"), 0,
             [](const Value& a) {
                 // The teacher's feed holds the posts for everyone or for teachers, post 3 among
                 // them.
                 EXPECT_EQ(postIds(a), (PostIds{8, 7, 5, 3, 1}));
             }},
            {"a student's feed", "202301010001", "stu0101", "/v2/blog/lookBlog", blogPage("", "-1", "-1"), 0,
             [](const Value& a) {
                 // The student's feed holds the posts for everyone or for students, post 4 among
                 // them.
                 EXPECT_EQ(postIds(a), (PostIds{8, 7, 6, 4, 1}));
             }},
            {"one person's posts that the parent may see", parent, "parent01", "/v2/blog/lookBlog",
             blogPage("10001", "-1", "-1"), 0,
             [](const Value& a) {
                 // Of the posts by 10001, the parent may see only 8 and 1.
                 EXPECT_EQ(postIds(a), (PostIds{8, 1}));
             }},
            {"older than a post", parent, "parent01", "/v2/blog/lookBlog", blogPage("", 8, 6), 0,
             [](const Value& a) {
                 // Posts older than 6 that the parent may see: 5, 2 and 1.
                 EXPECT_EQ(postIds(a), (PostIds{5, 2, 1}));
             }},
            {"newer than a post, ids as text", parent, "parent01", "/v2/blog/lookBlog",
             blogPage("", "5", "-1"), 0,
             [](const Value& a) {
                 // Bounds given as text are read like numbers.
                 EXPECT_EQ(postIds(a), (PostIds{8, 6}));
             }},
            {"nothing older", parent, "parent01", "/v2/blog/lookBlog", blogPage("", 8, 1), 0, noPosts},
            {"nothing newer", parent, "parent01", "/v2/blog/lookBlog", blogPage("", 8, "-1"), 0, noPosts},
            {"a poster that is no id", parent, "parent01", "/v2/blog/lookBlog", blogPage("ten", "-1", "-1"),
             90, nullptr, 400},
        });
}

// Praise and comments of several posts at once, with how a gone post differs from a hidden one.
TEST(StandinCircle, PraiseAndCommentsOfThePostsOneMaySee) {
    const char* parent = "13900000001";
    // Builds data.list from per-post requests, each an object with at least a postId.
    auto list = [](std::initializer_list<Value> elements) {
        return blogData({{"list", Value::array(elements)}});
    };
    // A post that does not exist is dropped from the answer, but a post the caller may not see
    // fails the whole request with 1, even beside a visible one. A list given as text is refused
    // with 400 and 90.
    runCircle(
        sharedStandin(),
        {
            {"praisers in the order they praised; a post that is gone is left out", parent, "parent01",
             "/v2/blog/GetMorePraiseComment",
             list({Value::object({{"postId", "1"}}), Value::object({{"postId", 999}}),
                   Value::object({{"postId", 2}})}),
             0,
             [](const Value& a) {
                 const Value& l = a["data"]["list"];
                 // Three posts were asked for, but 999 does not exist, so two entries remain.
                 ASSERT_EQ(l.size(), 2u);
                 EXPECT_EQ(l[0]["postId"], Value(1));
                 // rateCnt counts every praise. The five nicks below include one nick twice and an
                 // empty nick, in the order the praise was given.
                 EXPECT_EQ(l[0]["rateCnt"], Value(5));
                 std::vector<std::string> nicks;
                 for (const auto& p : l[0]["list"].items())
                     nicks.push_back(p["nick"].text());
                 EXPECT_EQ(nicks, (std::vector<std::string>{"洋洋爸爸", "小明妈妈", "小明妈妈", "", "静静"}));
                 EXPECT_EQ(l[1]["rateCnt"], Value(1));
             }},
            {"a post the parent may not see", parent, "parent01", "/v2/blog/GetMorePraiseComment",
             list({Value::object({{"postId", 1}}), Value::object({{"postId", 3}})}), 1},
            {"the newest 20 comments", parent, "parent01", "/v2/blog/GetMoreComment",
             list({Value::object({{"postId", 8}, {"afterId", ""}}),
                   Value::object({{"postId", 1}, {"afterId", 0}})}),
             0,
             [](const Value& a) {
                 const Value& l = a["data"]["list"];
                 ASSERT_EQ(l.size(), 2u);
                 // Post 8 has 150 comments. An afterId of "" or 0 starts at the newest, and a page
                 // holds at most 20: the 150th down to the 131st, since 150 - 20 + 1 = 131.
                 ASSERT_EQ(l[0]["list"].size(), 20u);
                 EXPECT_EQ(l[0]["list"][0]["content"], Value("第150条留言"));
                 EXPECT_EQ(l[0]["list"][0]["sendTime"], Value("2024-09-07 10:59:00"));
                 EXPECT_EQ(l[0]["list"][19]["content"], Value("第131条留言"));
                 ASSERT_EQ(l[1]["list"].size(), 2u);
                 EXPECT_EQ(l[1]["list"][0]["nick"], Value("静静"));
                 EXPECT_EQ(l[1]["list"][1]["xm"], Value("刘洋"));
             }},
            {"the 20 before a comment", parent, "parent01", "/v2/blog/GetMoreComment",
             list({Value::object({{"postId", 8}, {"afterId", 13}})}), 0,
             [](const Value& a) {
                 const Value& comments = a["data"]["list"][0]["list"];
                 // With afterId 13 the page holds only comments older than 13, newest first, so it
                 // starts at 12 and is shorter than the cap of 20.
                 ASSERT_EQ(comments.size(), 9u) << "the post's comments before 13 are ids 4 to 12";
                 EXPECT_EQ(comments[0]["id"], Value(12));
             }},
            {"comments of a post the parent may not see", parent, "parent01", "/v2/blog/GetMoreComment",
             list({Value::object({{"postId", 4}, {"afterId", ""}})}), 1},
            {"a list that is none", parent, "parent01", "/v2/blog/GetMoreComment", blogData({{"list", "8"}}),
             90, nullptr, 400},
        });
}

TEST(StandinCircle, APraiseIsGivenWithdrawnAndRefusedForAPostThatIsGoneOrHidden) {
    RunningStandin s; // its own: praise changes
    ASSERT_TRUE(s.start());
    const char* parent = "13900000020";
    // The status is sent as the text "true" or "false"; the postId is passed in as either text or
    // number.
    auto praise = [](Value postId, const char* status) {
        return blogData({{"postId", std::move(postId)}, {"status", status}});
    };
    // Returns a check of the first post's rateCnt against `expected`.
    auto count = [](Value expected) {
        return [expected](const Value& a) { EXPECT_EQ(a["data"]["list"][0]["rateCnt"], expected); };
    };
    const Value post8 = blogData({{"list", Value::array({Value::object({{"postId", 8}})})}});
    // The cases must run in this order, since each count depends on the praise before it. Praising
    // twice still counts once. A post that is gone is refused with 5, a post for teachers with 1,
    // and a boolean status with 400 and 90.
    runCircle(s, {
                     {"praised", parent, "parent20", "/v2/blog/praise", praise("8", "true"), 0,
                      [](const Value& a) {
                          // The answer gives the status as 1 and the postId as a number, although
                          // both were sent as text.
                          EXPECT_EQ(a["data"], Value::object({{"status", 1}, {"postId", 8}}));
                      }},
                     {"twice counts once", parent, "parent20", "/v2/blog/praise", praise(8, "true"), 0},
                     {"counted", parent, "parent20", "/v2/blog/GetMorePraiseComment", post8, 0, count(1)},
                     {"withdrawn", parent, "parent20", "/v2/blog/praise", praise("8", "false"), 0,
                      [](const Value& a) { EXPECT_EQ(a["data"]["status"], Value(0)); }},
                     {"uncounted", parent, "parent20", "/v2/blog/GetMorePraiseComment", post8, 0, count(0)},
                     {"a post that is gone", parent, "parent20", "/v2/blog/praise", praise("999", "true"), 5},
                     {"a post for teachers", parent, "parent20", "/v2/blog/praise", praise("3", "true"), 1},
                     {"a status that is no text", parent, "parent20", "/v2/blog/praise",
                      blogData({{"postId", "8"}, {"status", true}}), 90, nullptr, 400},
                 });
}

} // namespace
} // namespace standin::test

namespace standin::test {
namespace {

// The admin routes create a post, praise and a comment under given user ids, and the parent's
// circle calls then show them.
TEST(StandinCircle, TheAdminAddsPostsPraiseAndCommentsAsAnyUser) {
    RunningStandin s;
    ASSERT_TRUE(s.start());
    auto admin = s.admin();
    const httplib::Headers token{{"X-Admin-Token", kAdminToken}};
    // The rows run in order. The first creates post 9, the next two target it by id, and the
    // praise is accepted although the praising teacher may not see a post for parents. An unknown
    // poster or a gone post is answered 409 with 2, and an audience code of 3 with 400 and 90.
    const struct {
        const char* name;
        const char* path;
        Value body;
        int status;
        int err;
    } cases[] = {
        {"a post for parents", "/admin/circle/post",
         Value::object({{"uid", 10002}, {"audience", Value::array({1})}, {"content", "明天放假"}}), 200, 0},
        {"praised by a teacher who may not see it", "/admin/circle/praise",
         Value::object({{"uid", 10003}, {"postId", 9}}), 200, 0},
        {"a comment", "/admin/circle/comment",
         Value::object({{"uid", 10101}, {"postId", "9"}, {"content", "收到"}}), 200, 0},
        {"an unknown poster", "/admin/circle/post",
         Value::object({{"uid", 99}, {"audience", "1"}, {"content", "x"}}), 409, 2},
        {"an audience code that is none", "/admin/circle/post",
         Value::object({{"uid", 10002}, {"audience", Value::array({3})}, {"content", "x"}}), 400, 90},
        {"a post that is gone", "/admin/circle/comment",
         Value::object({{"uid", 10101}, {"postId", 99}, {"content", "x"}}), 409, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Admin calls carry the admin token header instead of a session.
        const Answer a = postJson(*admin, c.path, c.body, token);
        EXPECT_EQ(a.status, c.status) << a.raw;
        EXPECT_EQ(a.body["err"], Value(c.err)) << a.raw;
    }

    // The parent sees the new post with its praise and comment.
    runCircle(
        s, {
               {"newer than the seeded posts", "13900000001", "parent01", "/v2/blog/lookBlog",
                blogPage("", 8, "-1"), 0,
                [](const Value& a) {
                    // Only the new post 9 is newer than 8 in the parent's feed.
                    EXPECT_EQ(postIds(a), (PostIds{9}));
                    // The audience array [1] comes back as the text "1".
                    EXPECT_EQ(a["data"]["list"][0]["range"], Value("1"));
                    EXPECT_EQ(a["data"]["list"][0]["content"], Value("明天放假"));
                }},
               {"its praise", "13900000001", "parent01", "/v2/blog/GetMorePraiseComment",
                blogData({{"list", Value::array({Value::object({{"postId", 9}})})}}), 0,
                [](const Value& a) { EXPECT_EQ(a["data"]["list"][0]["list"][0]["nick"], Value("孙老师")); }},
               {"its comment", "13900000001", "parent01", "/v2/blog/GetMoreComment",
                blogData({{"list", Value::array({Value::object({{"postId", 9}, {"afterId", ""}})})}}), 0,
                [](const Value& a) { EXPECT_EQ(a["data"]["list"][0]["list"][0]["content"], Value("收到")); }},
           });
}

} // namespace
} // namespace standin::test

namespace standin::test {
namespace {

TEST(StandinCircle, CommentsAndDeletionsOfPostsAndTheAdminsRecall) {
    RunningStandin s; // its own: posts change
    ASSERT_TRUE(s.start());
    const char* parent = "13900000001"; // the poster of post 5
    // The "hash" member is sent with every comment but is not checked by any case.
    auto comment = [](Value postId, Value content) {
        return blogData({{"postId", std::move(postId)}, {"content", std::move(content)}, {"hash", "abc"}});
    };
    auto remove = [](const char* postId) { return blogData({{"postId", postId}}); };
    // An afterId of 0 asks for the newest comments.
    auto commentsOf = [](std::int64_t postId) {
        return blogData({{"list", Value::array({Value::object({{"postId", postId}, {"afterId", 0}})})}});
    };
    // The order matters. Deleting another's post and deleting a post that is gone are both
    // answered 1, while deleting one's own post 5 succeeds. Commenting on it afterwards gives 2,
    // as for any gone post. Commenting on a post for teachers gives 1, and empty content is
    // refused with 400 and 90.
    runCircle(
        s, {
               {"a comment", parent, "parent01", "/v2/blog/CommentBlog", comment(1, "收到"), 0,
                [](const Value& a) {
                    // The answer returns the new comment's id as an integer and its send time as
                    // text.
                    EXPECT_TRUE(a["data"]["commentId"].isInteger());
                    EXPECT_EQ(a["data"]["postId"], Value(1));
                    EXPECT_TRUE(a["data"]["sendTime"].isText());
                }},
               {"shown first", parent, "parent01", "/v2/blog/GetMoreComment", commentsOf(1), 0,
                [](const Value& a) { EXPECT_EQ(a["data"]["list"][0]["list"][0]["content"], Value("收到")); }},
               {"a post for teachers", parent, "parent01", "/v2/blog/CommentBlog", comment(3, "x"), 1},
               {"a post that is gone", parent, "parent01", "/v2/blog/CommentBlog", comment(999, "x"), 2},
               {"no content", parent, "parent01", "/v2/blog/CommentBlog", comment(1, ""), 90, nullptr, 400},
               {"another's post", parent, "parent01", "/v2/blog/deleBlog", remove("1"), 1},
               {"a post that is gone", parent, "parent01", "/v2/blog/deleBlog", remove("999"), 1},
               {"the own post", parent, "parent01", "/v2/blog/deleBlog", remove("5"), 0},
               {"gone after it", parent, "parent01", "/v2/blog/CommentBlog", comment(5, "x"), 2},
           });

    // A recalled post leaves the circle.
    const Answer recalled = postJson(*s.admin(), "/admin/recall",
                                     Value::object({{"category", 3}, {"id", 1}, {"message", "撤回"}}),
                                     httplib::Headers{{"X-Admin-Token", kAdminToken}});
    // After the recall succeeds, commenting on post 1 is answered 2, as for a post that is gone.
    EXPECT_EQ(recalled.status, 200) << recalled.raw;
    runCircle(s, {{"a recalled post", parent, "parent01", "/v2/blog/CommentBlog", comment(1, "x"), 2}});
}

} // namespace
} // namespace standin::test

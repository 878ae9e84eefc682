// The circle cache over the user's own schema: what a stored answer leaves in each row and
// what the reads give back.

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/CircleCache.h"
#include "common/storage/DataPacker.h"
#include "common/storage/UserDatabase.h"
#include "platform/foundation/Database.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

// Builds one feed item for a poster. The head picture and cover are made from the nickname, so a
// test can tell which stored item supplied a poster's look. Every item carries the same two file
// keys, and the send time defaults to a fixed morning that the order tests override.
Value feedItem(int postId, int uid, const char* xm, const char* nick, const char* content,
               const char* sendTime = "2024-09-02 08:00:00") {
    return Value::object({{"postId", postId},
                          {"uid", uid},
                          {"xm", xm},
                          {"nick", nick},
                          {"icon", std::string("icon-") + nick},
                          {"topIcon", std::string("cover-") + nick},
                          {"range", "1,2"},
                          {"content", content},
                          {"files", Value::array({"k1", "k2"})},
                          {"sendTime", sendTime}});
}

// Each test gets user 10101 with its tables already created before `CircleCache::current()` is
// taken, so every cache call in a test body reaches a database that has the Blog and comment
// tables.
class CircleCacheTest : public school::test::AppTest {
protected:
    CircleCacheTest() {
        user = Util::getCurrentUserInfo();
        user->identity().uid = "10101";
        UserDatabase files(user);
        EXPECT_TRUE(files.dataBase());
        files.createDBTable();
        cache = CircleCache::current();
    }

    // Reads the Blog row straight from SQL, past the cache's own reads, so a test sees what a
    // store left in each column. It gives a nil Value when the query fails or no row has that post
    // id.
    Value blogRow(int postId) {
        auto rows = user->db->query("SELECT * FROM Blog WHERE postId = ?", {postId});
        return rows && !rows->empty() ? rows->front() : Value();
    }

    std::shared_ptr<UserData> user;
    // Starts as a cache over no database, so the member exists before the constructor body
    // replaces it with the current one.
    CircleCache cache{nullptr};
};

TEST_F(CircleCacheTest, AFeedPostKeepsItsPraiseAndEveryPostOfItsPosterTakesTheNewestLook) {
    const Value praisers =
        Value::array({Value::object({{"nick", "静静"}, {"uid", "10102"}, {"xm", "陈静"}})});
    cache.storeFeedPost(feedItem(1, 10103, "赵敏", "赵老师", "first"));
    // Praise is set between the two stores of post 1, so the assertions below show that storing
    // the same post id again keeps `rateCnt` and the praiser list.
    cache.setPraise(1, 1, praisers);
    cache.storeFeedPost(feedItem(2, 10103, "赵敏二", "敏", "second"));
    // The feed brings post 1 again, edited; the poster has since changed her look.
    cache.storeFeedPost(feedItem(1, 10103, "赵敏", "敏", "first, edited"));

    const Value first = blogRow(1);
    EXPECT_EQ(first["content"].text(), "first, edited");
    EXPECT_EQ(first["isSuccess"].text(), "1");
    EXPECT_EQ(first["rateCnt"], Value(1)) << "the praise count stays with a repeated post";
    // The list and files columns hold packed data; `dataUnpack` turns them back into the Values
    // that were stored.
    EXPECT_EQ(DataPacker::dataUnpack(first["list"].data()), praisers);
    EXPECT_EQ(DataPacker::dataUnpack(first["files"].data()), Value::array({"k1", "k2"}));
    // Nickname, head picture and cover follow the newest item; the full name is the row's own.
    const Value second = blogRow(2);
    // Post 2 was stored before the edited post 1, yet its look fields are expected to match that
    // later item. Its `xm` stays 赵敏二 even though the later item carried 赵敏.
    EXPECT_EQ(second["nick"].text(), "敏");
    EXPECT_EQ(second["icon"].text(), "icon-敏");
    EXPECT_EQ(second["coverImg"].text(), "cover-敏");
    EXPECT_EQ(second["xm"].text(), "赵敏二");
    // The cover is looked up by poster id; a poster with no stored post gives an empty string.
    EXPECT_EQ(cache.coverImage("10103"), "cover-敏");
    EXPECT_EQ(cache.coverImage("10109"), "");

    // The praisers read back post by post, newest post first.
    cache.setPraise(2, "2",
                    Value::array({Value::object({{"nick", "Tom"}, {"uid", 10111}, {"xm", "唐明"}}),
                                  Value::object({{"nick", ""}, {"uid", "10113"}, {"xm", "吴芳"}})}));
    // One entry per praiser. The count passed as the string "2" and the uid passed as the number
    // 10111 both read back as text, and an empty nickname stays empty.
    std::vector<std::string> got;
    for (const Value& p : cache.feedPraisers())
        got.push_back(p["postId"].text() + ":" + p["rateCnt"].text() + ":" + p["uid"].text() + ":" +
                      p["nick"].text());
    EXPECT_EQ(got, (std::vector<std::string>{"1:1:10102:静静", "2:2:10111:Tom", "2:2:10113:"}));
}

TEST_F(CircleCacheTest, PostsReadBackNewestFirstWithTheirDefaults) {
    // A nil Value stands for each column the composed post leaves unset.
    const Value none;
    // Composed here: a temporary id, a post without text, state or names; one with a time
    // that is no date.
    cache.insertBlogRow("-1203456", 10101, none, none, none, none, "1", none, none, none,
                        "2024-09-03 07:00:00");
    // The send times are chosen so that their order differs from the order of storing, and post
    // 9's time is not a date at all.
    cache.storeFeedPost(feedItem(7, 10102, "陈静", "静静", "evening", "2024-09-02 21:00:00"));
    cache.storeFeedPost(feedItem(8, 10102, "陈静", "静静", "morning", "2024-09-02 08:00:00"));
    cache.storeFeedPost(feedItem(9, 10102, "陈静", "静静", "no date", "soon"));
    cache.storeFeedPost(feedItem(6, 10102, "陈静", "静静", "a day before", "2024-09-01 23:59:59"));

    const auto posts = cache.feedPosts();
    std::vector<std::string> order;
    for (const Value& p : posts)
        order.push_back(p["postId"].text());
    // Expected order: the composed post (09-03) first, then 7 (09-02 21:00), 8 (09-02 08:00) and 6
    // (09-01). Post 9, with no date, comes last even though "soon" would sort first as plain text.
    EXPECT_EQ(order, (std::vector<std::string>{"-1203456", "7", "8", "6", "9"}));

    const Value& composed = posts.front();
    // The unset columns read back as empty strings, and the number 10101 reads back as the text
    // "10101". The read carries no `files`, `xm` or `icon` keys for this row.
    EXPECT_EQ(composed, Value::object({{"postId", "-1203456"},
                                       {"uid", "10101"},
                                       {"content", ""},
                                       {"coverImg", ""},
                                       {"sendTime", "2024-09-03 07:00:00"},
                                       {"range", "1"},
                                       {"nick", ""},
                                       {"isSuccess", ""}}));
    // `posts[1]` is post 7, the newest feed item, with its unpacked file list and stored state
    // "1".
    EXPECT_EQ(posts[1]["files"], Value::array({"k1", "k2"}));
    EXPECT_EQ(posts[1]["isSuccess"].text(), "1");

    // One person's page: the same reading, by poster, without cover and state.
    cache.storePersonPost(feedItem(3, 10102, "陈静", "静静", "mine", "2024-08-30 10:00:00"));
    cache.storePersonPost(feedItem(4, 10111, "唐明", "Tom", "his"));
    const auto own = cache.personPosts("10102");
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["content"].text(), "mine");
    EXPECT_FALSE(own[0].contains("isSuccess"));
    EXPECT_FALSE(own[0].contains("coverImg"));
}

TEST_F(CircleCacheTest, APostGivesItsNewestHundredCommentsAndLeavesThemWhenDeleted) {
    cache.storeFeedPost(feedItem(1, 10103, "赵敏", "赵老师", "popular"));
    cache.storePersonPost(feedItem(1, 10103, "赵敏", "赵老师", "popular"));
    cache.batch([&] {
        for (int i = 1; i <= 150; ++i) {
            char time[32];
            // With i from 1 to 150 the time runs 08:01, …, 08:59, 09:00, …, 10:30. It rises with
            // i, so the newest comment by time is also the one with the highest id, 1150.
            std::snprintf(time, sizeof time, "2024-09-02 %02d:%02d:00", 8 + i / 60, i % 60);
            cache.storeComment(1, Value::object({{"id", 1000 + i},
                                                 {"uid", 10101 + i % 3},
                                                 {"xm", "x"},
                                                 {"nick", "n"},
                                                 {"content", "c" + std::to_string(i)},
                                                 {"sendTime", time}}));
        }
    });
    // A 151st comment, older than all the others, which must fall outside the hundred that are
    // read back.
    cache.insertComment(1, 2000, 10120, "孙丽", Value(), Value(), "2024-09-01 08:00:00");

    const auto comments = cache.comments("1");
    ASSERT_EQ(comments.size(), 100u);
    // The hundred read back run from id 1150 down to 1051, each carrying its post id as text.
    EXPECT_EQ(comments.front()["idNum"].text(), "1150");
    EXPECT_EQ(comments.front()["content"].text(), "c150");
    EXPECT_EQ(comments.front()["postId"].text(), "1");
    EXPECT_EQ(comments.back()["idNum"].text(), "1051");

    // After the delete, the post is gone from both the feed and the person tables. The count of
    // 151 rows is the 150 batch comments plus the older one, none of them removed.
    cache.deletePost(1);
    EXPECT_TRUE(cache.feedPosts().empty());
    EXPECT_TRUE(cache.personPosts("10103").empty());
    EXPECT_EQ(cache.comments("1").size(), 100u) << "a deleted post's comments stay";
    auto count = user->db->query("SELECT count(*) AS n FROM PingLunList");
    ASSERT_TRUE(count);
    EXPECT_EQ((*count)[0]["n"], Value(151));
}

TEST_F(CircleCacheTest, ACommentWithoutTextOrNameReadsAsSuch) {
    cache.insertComment(5, 1, 10120, "孙丽", Value(), Value(), "2024-09-01 08:00:00");
    const auto comments = cache.comments("5");
    ASSERT_EQ(comments.size(), 1u);
    // A nil comment text leaves no `content` key, while a nil nickname reads as an empty string.
    EXPECT_FALSE(comments[0].contains("content"));
    EXPECT_EQ(comments[0]["nick"].text(), "");
    EXPECT_EQ(comments[0]["xm"].text(), "孙丽");
}

TEST_F(CircleCacheTest, WithoutADatabaseNothingIsWrittenOrRead) {
    // A cache over no database takes writes and batches without effect and reads empty. The
    // fixture's cache also reads nothing, which shows the closed cache's store reached no table.
    CircleCache closed(nullptr);
    closed.storeFeedPost(feedItem(1, 10103, "赵敏", "赵老师", "lost"));
    closed.batch([&] { closed.deletePost(1); });
    EXPECT_TRUE(closed.feedPosts().empty());
    EXPECT_TRUE(closed.comments("1").empty());
    EXPECT_TRUE(cache.feedPosts().empty());
}

} // namespace

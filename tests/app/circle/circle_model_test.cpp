// The circle data model on the manual clock against the fake transport: what it sends, what
// it writes into the cache, what the pages hear, in each road of a load and of a praise.

#include "circle/WFMessageBody.h"
#include "common/storage/DataPacker.h"
#include "tests/app/circle/circle_model_fixture.h"

#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>

namespace circle_test {
namespace {

using Events = std::vector<std::string>;

// One praise entry for post 12 with two praisers. The second praiser's uid is a string rather than
// a number and its nick is empty, so the tests see both uid forms taken in and an empty nick kept
// as it came.
const Value kPraiseAnswer = Value::object(
    {{"err", 0},
     {"data",
      Value::object(
          {{"list",
            Value::array({Value::object(
                {{"postId", 12},
                 {"rateCnt", 2},
                 {"list",
                  Value::array({Value::object({{"uid", 10111}, {"xm", "唐明"}, {"nick", "Tom"}}),
                                Value::object({{"uid", "10113"}, {"xm", "吴芳"}, {"nick", ""}})})}})})}})}});
// One comment on post 11. With it, the reply list ends with exactly one entry, carrying post id
// "11" and this content.
const Value kCommentsAnswer = Value::object(
    {{"err", 0},
     {"data", Value::object({{"list", Value::array({Value::object(
                                          {{"postId", 11},
                                           {"list", Value::array({Value::object(
                                                        {{"id", 901},
                                                         {"uid", 10111},
                                                         {"xm", "唐明"},
                                                         {"nick", "Tom"},
                                                         {"content", "好"},
                                                         {"sendTime", "2024-09-02 09:00:00"}})})}})})}})}});

// Plain fixture for the tests that are not parameterised over a table of cases.
class CircleModelTest : public CircleModelFixture {};

// A first display of the feed over an empty cache, answered in each way.
struct FirstLoad {
    // Case name. The name generator below turns it into the test name, and only the "answers
    // without err" road expects the success log line.
    const char* road;
    // Written into the user's connection before the feed opens. The "offline" case uses 0 and
    // expects no request at all, while 2 lets all three paths be asked.
    int networkStatus;
    Value lookBlog, praiseList, comments; // nothing: a transport failure
    // Paths expected in send order. A refused or failed post page stops after lookBlog, so praise
    // and comments are only asked once posts have come in.
    std::vector<std::string> sent;
    // Events the pages hear, in order. A post failure is heard as "requestFailed" then "failed", a
    // praise failure as "requestTimedOut" between two "loaded", and a comments failure leaves the
    // last "loaded" out.
    Events events;
    // Expected true only in the comments cases, where the road never ends, so the flag set at its
    // start is never cleared.
    bool isnetData;
    // Expected list sizes afterwards. A praise failure empties the praisers but keeps the posts
    // and replies, and a post failure leaves all three lists empty.
    std::size_t posts, praisers, replies;
};

// Post 12 is the newer of the two, so it is listed first and its praise is asked before post 11's.
const Value kTwoPosts = blogPage({postItem(11, "2024-09-02 08:00:00"), postItem(12, "2024-09-02 10:00:00")});
// Any nonzero err counts as a refusal on these paths. The refresh test also uses err 5.
const Value kRefused = Value::object({{"err", 1}});
// The full road asks for posts, then praise, then comments, in this order.
const std::vector<std::string> kAllThree{kLookBlog, kPraiseList, kComments};

// One row per road of a first load, all against an empty cache.
const FirstLoad kFirstLoads[] = {
    {"answered",
     2,
     kTwoPosts,
     kPraiseAnswer,
     kCommentsAnswer,
     kAllThree,
     {"loaded", "loaded"},
     false,
     2,
     2,
     1},
    {"answers without err",
     2,
     Value::object({{"data", kTwoPosts["data"]}}),
     Value::object({{"data", kPraiseAnswer["data"]}}),
     Value::object({{"data", kCommentsAnswer["data"]}}),
     kAllThree,
     {"loaded", "loaded"},
     false,
     2,
     2,
     1},
    {"offline",
     0,
     kTwoPosts,
     kPraiseAnswer,
     kCommentsAnswer,
     {},
     {"requestFailed", "failed", "loaded"},
     false,
     0,
     0,
     0},
    {"posts refused",
     2,
     kRefused,
     kPraiseAnswer,
     kCommentsAnswer,
     {kLookBlog},
     {"loaded", "requestFailed", "failed"},
     false,
     0,
     0,
     0},
    {"posts failed in transport",
     2,
     Value(),
     kPraiseAnswer,
     kCommentsAnswer,
     {kLookBlog},
     {"loaded", "requestFailed", "failed"},
     false,
     0,
     0,
     0},
    {"praise refused",
     2,
     kTwoPosts,
     kRefused,
     kCommentsAnswer,
     kAllThree,
     {"loaded", "requestTimedOut", "loaded"},
     false,
     2,
     0,
     1},
    {"praise failed in transport",
     2,
     kTwoPosts,
     Value(),
     kCommentsAnswer,
     kAllThree,
     {"loaded", "requestTimedOut", "loaded"},
     false,
     2,
     0,
     1},
    // Without the comments the road does not end: the tab hears nothing more.
    {"comments refused",
     2,
     kTwoPosts,
     kPraiseAnswer,
     kRefused,
     kAllThree,
     {"loaded", "requestTimedOut"},
     true,
     2,
     2,
     0},
    {"comments failed in transport",
     2,
     kTwoPosts,
     kPraiseAnswer,
     Value(),
     kAllThree,
     {"loaded", "requestTimedOut"},
     true,
     2,
     2,
     0},
};

class FirstLoadTest : public CircleModelFixture, public ::testing::WithParamInterface<FirstLoad> {};

// Each instance gets its own fixture, so the answers, events and model of one road never reach
// another.
TEST_P(FirstLoadTest, OfTheFeedOverAnEmptyCache) {
    const FirstLoad& c = GetParam();
    // Set before openFeed so that the very first request already sees this status.
    user->connection().networkStatus = c.networkStatus;
    // Each path gets this case's answer. A Value() there makes the fake transport fail that path.
    answers = {{kLookBlog, c.lookBlog}, {kPraiseList, c.praiseList}, {kComments, c.comments}};

    // openFeed only starts the road; the answers come when the manual loop runs until it is idle.
    openFeed();
    loop.runUntilIdle();

    // Compared with the request paths in the order they were sent.
    EXPECT_EQ(http->paths(), c.sent);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(model->isnetData(), c.isnetData);
    EXPECT_EQ(model->messageArr().size(), c.posts);
    EXPECT_EQ(model->praiseArr().size(), c.praisers);
    EXPECT_EQ(model->replyArr().size(), c.replies);
    // The first load asks for the newest page of the feed.
    const Value firstPage =
        Value::object({{"uid", ""}, {"userType", "1"}, {"beforeId", "-1"}, {"afterId", "-1"}});
    // lookBlogData(0) is Value() when no lookBlog request was made, as in the offline road.
    // Otherwise both paging ids are "-1", because nothing has been read yet.
    EXPECT_EQ(lookBlogData(0), c.sent.empty() ? Value() : firstPage);
    EXPECT_EQ(logged("circle: an answer without \"err\" counts as a success"),
              c.road == std::string("answers without err"));
}

// Instantiates one test per row of kFirstLoads, named after its road.
INSTANTIATE_TEST_SUITE_P(Roads, FirstLoadTest, ::testing::ValuesIn(kFirstLoads),
                         [](const ::testing::TestParamInfo<FirstLoad>& info) {
                             // gtest names accept only letters, digits and '_', so every other
                             // character becomes '_'. For example, "posts refused" becomes
                             // "posts_refused".
                             std::string name = info.param.road;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// beforeId is the highest confirmed id the page last read, and afterId is the lowest, sent only on
// load more. A refresh sends afterId "-1", and ids below zero are skipped.
TEST_F(CircleModelTest, EachPageSendsThePagingIdsOfItsOwnLastRead) {
    auto cache = CircleCache::current();
    const struct {
        const char* name;
        std::vector<std::int64_t> feed, person;
        std::vector<std::string> reads; // "" the feed, else a user id, in order
        // 0 refreshes and 1 loads older posts, as the case names show.
        int type;
        // The numeric ids are compared as numbers, while the "-1" defaults are strings. Traced:
        // the feed {5, 9, 7} refreshed gives 9 and "-1", and loaded further gives 9 and 5.
        std::string uid;
        Value beforeId, afterId;
    } cases[] = {
        {"refresh", {5, 9, 7}, {}, {""}, 0, "", 9, "-1"},
        {"load more", {5, 9, 7}, {}, {""}, 1, "", 9, 5},
        {"one post", {7}, {}, {""}, 1, "", 7, 7},
        {"a post not yet confirmed", {5, 9, -1203456}, {}, {""}, 1, "", 9, 5},
        {"only a post not yet confirmed", {-1203456}, {}, {""}, 1, "", "-1", "-1"},
        {"the feed after a person's read", {5, 9}, {3}, {"", "10102"}, 1, "", 9, 5},
        {"a person after the feed's read", {5, 9}, {3}, {"10102", ""}, 0, "10102", 3, "-1"},
    };
    // Both tables are emptied at the start of each case so that the rows of one case never feed
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)user->db->exec("DELETE FROM Blog; DELETE FROM personalBlog;");
        for (auto id : c.feed) {
            // A negative id is written as a raw Blog row, as an own post the server has not
            // confirmed, so it must not count as a paging id.
            if (id < 0)
                cache.insertBlogRow(id, 10101, "刘洋", "洋洋爸爸", Value(), Value(), "1", "mine", Value(),
                                    "2", "2024-09-03 08:00:00");
            else
                cache.storeFeedPost(postItem(id, "2024-09-02 08:00:0" + std::to_string(id % 10)));
        }
        for (auto id : c.person)
            cache.storePersonPost(postItem(id, "2024-09-01 08:00:00"));
        // With reload turned off the model drops answers (see
        // AnswersAreDroppedWhileThePagesSayNotToReload), so it is turned on before the reads.
        model->setCanReaload(true);
        // Reads in the listed order. Each page keeps its own last read, so reading a person does
        // not change the feed's ids, and reading the feed does not change the person's.
        for (const auto& uid : c.reads)
            model->selectBlogDataWithUid(uid);
        // Cleared so that only the request of the call under test is counted.
        http->clearRequests();

        model->getBlogWithType(c.type, c.uid);

        // Exactly one lookBlog request, and only its body is checked.
        ASSERT_EQ(http->bodies(kLookBlog).size(), 1u);
        const Value data = lookBlogData(0);
        EXPECT_EQ(data["uid"].text(), c.uid);
        EXPECT_EQ(data["beforeId"], c.beforeId);
        EXPECT_EQ(data["afterId"], c.afterId);
        loop.runUntilIdle(); // the transport fails: nothing is answered
    }
}

// An answer without posts for an empty cache ends the road like any other: the page hears
// of the empty result, and the next read asks the server again.
TEST_F(CircleModelTest, AnEmptyAnswerEndsTheRoadAndTheNextReadAsksAgain) {
    // A page with an empty list of posts.
    answers[kLookBlog] = blogPage({});
    openFeed();
    loop.runUntilIdle();
    // The same two events as an answered load, and the road counts as ended.
    EXPECT_EQ(events, (Events{"loaded", "loaded"}));
    EXPECT_FALSE(model->isnetData());

    // A person's read is heard twice as getPersonData, and its request is the second lookBlog
    // body, carrying that uid.
    model->selectBlogDataWithUid("10102");
    loop.runUntilIdle();
    EXPECT_EQ(events, (Events{"loaded", "loaded", "getPersonData", "getPersonData"}));
    EXPECT_EQ(lookBlogData(1)["uid"].text(), "10102");
    EXPECT_FALSE(model->isnetData());

    model->selectBlogDataWithUid("");
    loop.runUntilIdle();
    // A third lookBlog request: the empty result was not taken as a reason to skip the server.
    EXPECT_EQ(http->count(kLookBlog), 3u);
}

TEST_F(CircleModelTest, OnePersonsPostsGoToTheirOwnTableAndListAndEndWithTheirNotice) {
    // Post 4 is newer than post 3, so it is listed first.
    answers[kLookBlog] = blogPage({postItem(3, "2024-09-01 08:00:00"), postItem(4, "2024-09-01 09:00:00")});
    model->setCanReaload(true);
    model->selectBlogDataWithUid("10102");
    loop.runUntilIdle();

    EXPECT_EQ(events, (Events{"getPersonData", "getPersonData"}));
    ASSERT_EQ(model->personMessageArr().size(), 2u);
    EXPECT_EQ(model->personMessageArr()[0].postId, "4");
    // A post from the server has no send state. Only own posts on their way carry one.
    EXPECT_FALSE(model->personMessageArr()[0].isSuccess.has_value());
    EXPECT_TRUE(model->messageArr().empty());
    // The feed table is untouched by a person's read.
    EXPECT_EQ(count("Blog"), 0);
    // The person's cover image is cached from the answer.
    EXPECT_EQ(CircleCache::current().coverImage("10102"), "cover-10102");
    EXPECT_EQ(http->paths(), (std::vector<std::string>{kLookBlog})) << "a person's page fetches no praise";
    EXPECT_FALSE(model->isnetData());
}

// While reload is off, every answer that arrives is thrown away: nothing is stored, nothing is
// listed, and nothing is heard.
TEST_F(CircleModelTest, AnswersAreDroppedWhileThePagesSayNotToReload) {
    answers = {
        {kLookBlog, blogPage({postItem(11, "2024-09-02 08:00:00"), postItem(12, "2024-09-02 10:00:00")})},
        {kPraiseList, kPraiseAnswer},
        {kComments, kCommentsAnswer}};
    // The posts' answer, while an own post is being sent.
    openFeed();
    // Turned off after the request has gone but before the loop delivers its answer, so the posts'
    // answer is dropped.
    model->setCanReaload(false);
    loop.runUntilIdle();
    EXPECT_EQ(count("Blog"), 0);
    EXPECT_TRUE(model->postIdArray().empty());
    EXPECT_EQ(events, (Events{"loaded"}));

    // The praise and comment answers of a refresh.
    http->hold(kPraiseList);
    http->hold(kComments);
    model->setCanReaload(true);
    model->getBlogWithType(0, "");
    loop.runUntilIdle();
    // With reload on, the two posts are stored while praise and comments are still held back.
    ASSERT_EQ(count("Blog"), 2);
    // Turned off before the held answers are released, so both are dropped.
    model->setCanReaload(false);
    http->release();
    loop.runUntilIdle();
    EXPECT_EQ(count("PingLunList"), 0);
    EXPECT_TRUE(model->praiseArr().empty());
    EXPECT_EQ(events, (Events{"loaded"}));
    // The road never ended, so the flag stays set.
    EXPECT_TRUE(model->isnetData());
}

TEST_F(CircleModelTest, CommentsAnsweredBeforeThePraiseWaitForIt) {
    answers = {
        {kLookBlog, blogPage({postItem(11, "2024-09-02 08:00:00"), postItem(12, "2024-09-02 10:00:00")})},
        {kPraiseList, kPraiseAnswer},
        {kComments, kCommentsAnswer}};
    // Only praise is held, so the comments come in first and have to wait.
    http->hold(kPraiseList);
    openFeed();
    loop.runUntilIdle();
    EXPECT_EQ(events, (Events{"loaded"})) << "the comments alone end nothing";

    http->release();
    loop.runUntilIdle();
    EXPECT_EQ(events, (Events{"loaded", "loaded"}));
    // The praise count the pages saw at each "loaded": 0 at the first and 2 once the praise had
    // come.
    EXPECT_EQ(praisersWhenLoaded, (std::vector<std::size_t>{0, 2})) << "the rows get the new praise";
    ASSERT_EQ(model->praiseArr().size(), 2u);
    EXPECT_EQ(model->praiseArr()[0].postId, "12");
    // The numeric rateCnt 2 is kept as the string "2".
    EXPECT_EQ(model->praiseArr()[0].rateCnt, "2");
    EXPECT_EQ(model->praiseArr()[1].nick, "");
    ASSERT_EQ(model->replyArr().size(), 1u);
    EXPECT_EQ(model->replyArr()[0].postId, "11");
    EXPECT_EQ(model->replyArr()[0].content, "好");
}

TEST_F(CircleModelTest, APraiseRewritesThePostsPraisersOrRemovesAGonePost) {
    // The three bodies' fields, read in order, are nick, uid, xm and a fourth value.
    const FavourBody tom{"Tom", "10111", "唐明", "2"};
    // Same uid as `own` but an old nick. In the "praised" case the stored entry for uid 10101
    // takes the nick of `own`.
    const FavourBody ownOld{"旧名", "10101", "刘洋", "2"};
    const FavourBody own{"洋洋爸爸", "10101", "刘洋", "2"};
    auto entry = [](const char* nick, const char* uid, const char* xm) {
        return Value::object({{"nick", nick}, {"uid", uid}, {"xm", xm}});
    };
    // The row's praise list before each case. It is kept as it is in every case except the two
    // that answer with status 1 or 0.
    const Value before = Value::array({entry("静静", "10102", "陈静")});
    const struct {
        const char* name;
        bool isFavour;
        std::vector<FavourBody> praisers;
        Value answer; // nothing: a transport failure
        // The opposite of isFavour: a body not yet praised sends "true", and one already praised
        // sends "false".
        const char* sentStatus;
        // err 0 adds or removes the praise according to the status, err 5 removes the post from
        // both tables, any other err changes nothing, and a transport failure reaches only the
        // failure callback.
        std::vector<int> heard; // the errs the success callback heard
        std::vector<std::string> failures;
        Value stored; // the Blog row's praisers afterwards
        // rateCnt follows the stored list's length after a change, for example {tom, own}
        // withdrawn leaves {tom} and "1". It stays at 7, as set by setPraise, otherwise.
        Value rateCnt;
        bool postKept;
    } cases[] = {
        {"praised",
         false,
         {tom, ownOld},
         Value::object({{"err", 0}, {"data", Value::object({{"status", 1}, {"postId", "12"}})}}),
         "true",
         {0},
         {},
         Value::array({entry("Tom", "10111", "唐明"), entry("洋洋爸爸", "10101", "刘洋")}),
         "2",
         true},
        {"withdrawn",
         true,
         {own, tom},
         Value::object({{"err", 0}, {"data", Value::object({{"status", 0}, {"postId", 12}})}}),
         "false",
         {0},
         {},
         Value::array({entry("Tom", "10111", "唐明")}),
         "1",
         true},
        {"gone", false, {tom}, Value::object({{"err", 5}}), "true", {5}, {}, before, 7, false},
        {"refused", false, {tom}, Value::object({{"err", 1}}), "true", {1}, {}, before, 7, true},
        {"unknown status",
         false,
         {tom},
         Value::object({{"err", 0}, {"data", Value::object({{"status", 3}, {"postId", 12}})}}),
         "true",
         {0},
         {},
         before,
         7,
         true},
        {"failed in transport",
         false,
         {tom},
         Value(),
         "true",
         {},
         {"The request timed out."},
         before,
         7,
         true},
    };
    // Each case first writes post 12 back into both tables with count 7 and `before`, because the
    // "gone" case deletes it.
    auto cache = CircleCache::current();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cache.storeFeedPost(postItem(12, "2024-09-02 10:00:00"));
        cache.storePersonPost(postItem(12, "2024-09-02 10:00:00"));
        cache.setPraise(12, 7, before);
        answers[kPraise] = c.answer;
        // Cleared so that exactly one praise request belongs to each case.
        http->clearRequests();
        WFMessageBody body;
        body.postId = "12";
        body.isFavour = c.isFavour;
        *body.posterFavourInfo = c.praisers;
        std::vector<int> heard;
        std::vector<std::string> failures;

        // The two lambdas collect what each callback hears, so their lists can be compared as a
        // whole.
        model->praiseWFMessageBody(
            body, true, [&](int err) { heard.push_back(err); },
            [&](const std::string& error) { failures.push_back(error); });
        loop.runUntilIdle();

        ASSERT_EQ(http->bodies(kPraise).size(), 1u);
        EXPECT_EQ(http->bodies(kPraise)[0]["data"],
                  Value::object({{"postId", "12"}, {"status", c.sentStatus}}));
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(failures, c.failures);
        auto rows = user->db->query("SELECT rateCnt, list FROM Blog WHERE postId = 12");
        ASSERT_TRUE(rows);
        // The post is either kept in both tables or removed from both.
        EXPECT_EQ(rows->size() == 1, c.postKept);
        EXPECT_EQ(count("personalBlog") == 1, c.postKept);
        // A deleted post has no row left to check.
        if (rows->empty()) continue;
        EXPECT_EQ((*rows)[0]["rateCnt"].stringValue(), c.rateCnt.stringValue());
        // The praise list is stored packed, and unpacking it gives back the Value array.
        EXPECT_EQ(DataPacker::dataUnpack((*rows)[0]["list"].data()), c.stored);
    }
}

// A refresh of the feed asks again for the praise and comments of every post shown, also
// when the server has no newer post; a page of older posts that brings none ends at once, and
// a refused page ends in the failure, whatever its code.
TEST_F(CircleModelTest, ARefreshRenewsThePraiseAndCommentsOfThePostsShown) {
    // Feed posts 11 and 12 are cached, and post 12 also sits in personalBlog.
    auto cache = CircleCache::current();
    cache.storeFeedPost(postItem(11, "2024-09-02 08:00:00"));
    cache.storeFeedPost(postItem(12, "2024-09-02 10:00:00"));
    cache.storePersonPost(postItem(12, "2024-09-02 10:00:00"));
    openFeed();
    answers = {{kLookBlog, blogPage({})}, {kPraiseList, kPraiseAnswer}, {kComments, kCommentsAnswer}};
    // The opening's events and pages are cleared so that only the refresh is checked.
    events.clear();
    pagesWhenLoaded.clear();

    // A refresh with no newer posts still asks the praise of every post shown, newest first: 12,
    // then 11.
    model->getBlogWithType(0, "");
    loop.runUntilIdle();
    EXPECT_EQ(events, (Events{"loaded"}));
    const auto praiseAsked = http->bodies(kPraiseList);
    ASSERT_EQ(praiseAsked.size(), 1u);
    EXPECT_EQ(praiseAsked[0]["data"]["list"],
              Value::array({Value::object({{"postId", "12"}}), Value::object({{"postId", "11"}})}));
    EXPECT_EQ(http->bodies(kComments).size(), 1u);
    EXPECT_EQ(model->praiseArr().size(), 2u);
    EXPECT_EQ(model->replyArr().size(), 1u);
    EXPECT_FALSE(model->isnetData());

    // Nothing older: the lists stay as they are, nothing more is asked.
    events.clear();
    pagesWhenLoaded.clear();
    http->clearRequests();
    // Loading older posts with an empty answer asks nothing more and leaves the lists as they are,
    // still 2, 2 and 1.
    model->getBlogWithType(1, "");
    loop.runUntilIdle();
    EXPECT_EQ(events, (Events{"loaded"}));
    EXPECT_EQ(http->paths(), std::vector<std::string>{kLookBlog});
    ASSERT_EQ(pagesWhenLoaded.size(), 1u);
    ASSERT_TRUE(pagesWhenLoaded[0]);
    EXPECT_EQ(pagesWhenLoaded[0]->messages, 2u);
    EXPECT_EQ(pagesWhenLoaded[0]->praisers, 2u);
    EXPECT_EQ(pagesWhenLoaded[0]->replies, 1u);
    EXPECT_EQ(model->messageArr().size(), 2u);
    EXPECT_FALSE(model->isnetData());

    // err 5 removes a post in a praise answer, but for a page of posts it is only a refusal.
    answers[kLookBlog] = Value::object({{"err", 5}});
    for (const auto& [type, uid] :
         {std::pair{0, std::string()}, std::pair{1, std::string()}, std::pair{0, std::string("10102")}}) {
        SCOPED_TRACE(std::to_string(type) + " " + uid);
        events.clear();
        http->clearRequests();
        model->getBlogWithType(type, uid);
        loop.runUntilIdle();
        EXPECT_EQ(events, (Events{"requestFailed", "failed"}));
        EXPECT_EQ(http->paths(), std::vector<std::string>{kLookBlog});
    }
}

// A page of posts as the server lists them: newest first, ids and times falling together.
std::vector<Value> olderPage(int first, int count) {
    // Ids run from first down through first - count + 1. For example, olderPage(49, 10) gives 49
    // to 40.
    std::vector<Value> items;
    for (int id = first; id > first - count; --id) {
        char time[32];
        // The day is 1 + id / 3 and the hour is id % 3 * 5. So 49 gives the 17th at 05:00, 48 the
        // 17th at 00:00, and 47 the 16th at 10:00, falling as the ids fall.
        std::snprintf(time, sizeof time, "2024-08-%02d %02d:00:00", 1 + id / 3, id % 3 * 5);
        // The third argument cycles through seven values as the id changes.
        items.push_back(postItem(id, time, 10100 + id % 7));
    }
    return items;
}

// One praise entry per post, each with count 1 and one praiser, wrapped as a page of the server.
Value praiseOf(const std::vector<Value>& posts) {
    std::vector<Value> list;
    for (const Value& post : posts)
        list.push_back(Value::object(
            {{"postId", post["postId"]},
             {"rateCnt", 1},
             {"list", Value::array({Value::object({{"uid", 10111}, {"xm", "唐明"}, {"nick", "Tom"}})})}}));
    return blogPage(std::move(list));
}

// One comment per post. Its id is 1000 + postId and its minute is the postId, so for post 39 that
// gives id 1039 at 09:39:00.
Value commentsOf(const std::vector<Value>& posts) {
    std::vector<Value> list;
    for (const Value& post : posts)
        list.push_back(Value::object(
            {{"postId", post["postId"]},
             {"list", Value::array({Value::object(
                          {{"id", 1000 + post["postId"].integerValue()},
                           {"uid", 10111},
                           {"xm", "唐明"},
                           {"nick", "Tom"},
                           {"content", "好"},
                           {"sendTime", "2024-09-02 09:" + post["postId"].stringValue() + ":00"}})})}}));
    return blogPage(std::move(list));
}

// A page of older posts asks for its own praise and comments and joins the end of the lists;
// one that reaches above the posts listed has them read whole.
TEST_F(CircleModelTest, APageOfOlderPostsJoinsTheEndOfTheLists) {
    auto cache = CircleCache::current();
    // Ten posts, 49 to 40, placed in the feed cache.
    const auto shown = blogPage(olderPage(49, 10))["data"]["list"].items();
    for (const Value& item : shown)
        cache.storeFeedPost(item);
    // Answers for the ten shown posts. The empty post page makes the refresh ask only their praise
    // and comments.
    answers = {{kLookBlog, blogPage({})}, {kPraiseList, praiseOf(shown)}, {kComments, commentsOf(shown)}};
    openFeed();
    model->getBlogWithType(0, ""); // the posts shown get their praise and comments
    loop.runUntilIdle();
    ASSERT_EQ(model->messageArr().size(), 10u);
    ASSERT_EQ(model->praiseArr().size(), 10u);
    events.clear();
    pagesWhenLoaded.clear();
    http->clearRequests();

    // The next ten older posts, 39 to 30.
    const auto page = olderPage(39, 10);
    answers = {{kLookBlog, blogPage(page)}, {kPraiseList, praiseOf(page)}, {kComments, commentsOf(page)}};
    model->getBlogWithType(1, "");
    loop.runUntilIdle();
    EXPECT_EQ(events, (Events{"loaded"}));
    ASSERT_EQ(pagesWhenLoaded.size(), 1u);
    ASSERT_TRUE(pagesWhenLoaded[0]);
    // The one recorded page holds ten posts, ten praise entries and ten replies, the size of the
    // page that came in.
    EXPECT_EQ(pagesWhenLoaded[0]->messages, 10u);
    EXPECT_EQ(pagesWhenLoaded[0]->praisers, 10u);
    EXPECT_EQ(pagesWhenLoaded[0]->replies, 10u);
    EXPECT_EQ(pagesWhenLoaded[0]->read, model->feedReads());
    ASSERT_EQ(model->messageArr().size(), 20u);
    EXPECT_EQ(model->praiseArr().size(), 20u);
    EXPECT_EQ(model->replyArr().size(), 20u);
    // Indexes 10 to 19 hold posts 39 to 30, since 49 - 10 = 39.
    for (std::size_t i = 10; i < 20; ++i) {
        EXPECT_EQ(model->messageArr()[i].postId, std::to_string(49 - i));
        EXPECT_EQ(model->praiseArr()[i].postId, std::to_string(49 - i));
    }
    // Praise and comments are asked only for the page's own ten posts, starting at 39.
    for (const char* path : {kPraiseList, kComments}) {
        const auto asked = http->bodies(path);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0]["data"]["list"].size(), 10u) << path << ": the page's posts only";
        EXPECT_EQ(asked[0]["data"]["list"][0]["postId"], Value("39"));
    }
    // Now 30 and 49, the ends of the twenty posts listed.
    EXPECT_EQ(model->pagingIds(""), (LoadMessageModel::PagingIds{30, 49}));
    EXPECT_FALSE(model->isnetData());

    // A page with a post newer than the last listed one: the lists are read whole.
    auto late = olderPage(29, 2);
    // late holds posts 29 and 28. Post 28 is moved later than every post listed, so the page
    // reaches above the list.
    late[1].set("sendTime", "2024-09-30 08:00:00");
    answers = {{kLookBlog, blogPage(late)}, {kPraiseList, praiseOf(late)}, {kComments, commentsOf(late)}};
    pagesWhenLoaded.clear();
    http->clearRequests();
    model->getBlogWithType(1, "");
    loop.runUntilIdle();
    ASSERT_EQ(pagesWhenLoaded.size(), 1u);
    // A null record: the lists were read whole instead of being joined at the end.
    EXPECT_FALSE(pagesWhenLoaded[0]);
    ASSERT_EQ(model->messageArr().size(), 22u);
    EXPECT_EQ(model->messageArr().front().postId, "28");
    // Praise is asked for all 22 posts, not only for the page.
    EXPECT_EQ(http->bodies(kPraiseList).at(0)["data"]["list"].size(), 22u);
}

} // namespace
} // namespace circle_test

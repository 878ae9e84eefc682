// The circle data model against the stand-in over loopback, driven as the circle tab drives
// it: a parent logged in through the log-in screen reads the feed (only the posts of its
// role and its own), praises a post and withdraws the praise, and finds a post the admin
// added at its next refresh.

#include "circle/LoadDataDelegate.h"
#include "circle/LoadMessageModel.h"
#include "circle/WFMessageBody.h"
#include "common/storage/CircleCache.h"
#include "platform/foundation/Json.h"
#include "standin/Circle.h"
#include "standin/Store.h"
#include "tests/support/e2e_fixture.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

class CountingDelegate : public LoadDataDelegate {
public:
    void loadCircleDataSucess() override { ++loaded; }
    void loadCircleDataFile() override { ++failed; }
    int loaded = 0;
    int failed = 0;
};

class CircleE2E : public school::test::E2ETest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        ASSERT_NO_FATAL_FAILURE(logIn("13900000001", "parent01"));
        model = LoadMessageModel::sharedModel();
        model->setDelegate(delegate);
    }

    std::vector<std::string> feedIds() const {
        std::vector<std::string> out;
        for (const auto& post : model->messageArr())
            out.push_back(post.postId);
        return out;
    }
    // The stand-in's own count of a post's praise.
    std::int64_t praiseCount(std::int64_t postId) {
        return standin::Circle(service->store()).praise(postId).value()["rateCnt"].integerValue();
    }
    // Waits for the feed's road to end (the delegate told once more).
    bool roadEnded(int loadedBefore) {
        return loop.runUntil([&] { return delegate->loaded > loadedBefore && !model->isnetData(); }, kWait);
    }
    // Praises or withdraws as the tab does, and waits for the answer.
    int praise(const WFMessageBody& body) {
        int heard = -1;
        model->praiseWFMessageBody(body, true, [&](int err) { heard = err; }, {});
        EXPECT_TRUE(loop.runUntil([&] { return heard != -1; }, kWait));
        return heard;
    }

    std::shared_ptr<LoadMessageModel> model;
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
};

TEST_F(CircleE2E, AParentReadsItsFeedPraisesAPostAndSeesAnAddedPostAtTheNextRefresh) {
    // The tab is made: the empty cache shows at once, the server's page follows.
    model->setCanReaload(true);
    model->selectBlogDataWithUid("");
    model->selectZanData();
    model->selectPingLun();
    ASSERT_EQ(delegate->loaded, 1);
    ASSERT_TRUE(roadEnded(1));
    EXPECT_EQ(delegate->failed, 0);
    EXPECT_EQ(feedIds(), (std::vector<std::string>{"8", "6", "5", "2", "1"}))
        << "posts for teachers or students only stay away";
    // The praise lists may be answered after the comments that end the road.
    ASSERT_TRUE(loop.runUntil([&] { return !model->praiseArr().empty(); }, kWait));
    std::size_t praisersOfFirst = 0;
    for (const auto& p : model->praiseArr())
        praisersOfFirst += p.postId == "1";
    EXPECT_EQ(praisersOfFirst, 5u);
    std::size_t commentsOfBusiest = 0;
    for (const auto& r : model->replyArr())
        commentsOfBusiest += r.postId == "8";
    EXPECT_EQ(commentsOfBusiest, 20u) << "the newest page of comments";

    // Praise, then withdraw it: the stand-in counts, the cache follows.
    WFMessageBody body;
    body.postId = "8";
    ASSERT_EQ(praise(body), 0);
    EXPECT_EQ(praiseCount(8), 1);
    model->selectZanData();
    ASSERT_EQ(model->praiseArr().front().postId, "8");
    EXPECT_EQ(model->praiseArr().front().nick, "洋洋爸爸");
    body.isFavour = true;
    body.posterFavourInfo->push_back({"洋洋爸爸", "10101", "刘洋", "1"});
    ASSERT_EQ(praise(body), 0);
    EXPECT_EQ(praiseCount(8), 0);
    model->selectZanData();
    EXPECT_TRUE(model->praiseArr().empty() || model->praiseArr().front().postId != "8");

    // A teacher's post for parents, added by the admin, comes with the next refresh.
    httplib::Client admin("http://127.0.0.1:" + std::to_string(service->ports().admin));
    const auto added =
        admin.Post("/admin/circle/post", {{"X-Admin-Token", settings.adminToken}},
                   R"({"uid": 10002, "audience": [1], "content": "明天放假一天"})", "application/json");
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 200) << added->body;
    const int loaded = delegate->loaded;
    model->setCanReaload(true);
    LoadMessageModel::loadDataWithType(0, "");
    ASSERT_TRUE(roadEnded(loaded));
    ASSERT_FALSE(model->messageArr().empty());
    EXPECT_EQ(model->messageArr().front().postId, "9");
    EXPECT_EQ(model->messageArr().front().postContent, "明天放假一天");
    EXPECT_EQ(model->messageArr().size(), 6u);
}

} // namespace

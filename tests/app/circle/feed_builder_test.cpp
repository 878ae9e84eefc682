// The feed model builder: posts, praise records and comment rows joined by post id into
// measured rows, a new post at the top of a page's rows, a deleted post forgotten.

#include "circle/LoadDataModel.h"
#include "circle/YMTextData.h"
#include "common/session/CurrentUser.h"
#include "tests/support/circle_fixture.h"

using namespace school;

namespace circle_test {
namespace {

MessageDO post(std::string postId, std::string content = "今天开运动会",
               std::vector<std::string> files = {}) {
    MessageDO m;
    m.postId = std::move(postId);
    m.posterUid = "201";
    m.posterFullName = "陈静";
    m.posterNick = "静静";
    m.posterIcon = "icon-201";
    m.posterCoverImg = "cover-201";
    m.postRange = "1,2";
    m.postContent = std::move(content);
    m.postFiles = std::move(files);
    m.postTime = "2015-09-01 10:00:00";
    m.isSuccess = "1";
    return m;
}

LoadPraiseInfo praise(std::string postId, std::string uid, std::string nick) {
    LoadPraiseInfo p;
    p.postId = std::move(postId);
    p.rateCnt = "9";
    p.uid = std::move(uid);
    p.xm = "全名" + p.uid;
    p.nick = std::move(nick);
    return p;
}

LoadReplyDO comment(std::string postId, std::string uid, std::optional<std::string> content,
                    std::string nick = "李明") {
    LoadReplyDO r;
    r.postId = std::move(postId);
    r.idNum = "c" + uid;
    r.uid = std::move(uid);
    r.nick = std::move(nick);
    r.content = std::move(content);
    return r;
}

class FeedBuilderTest : public CircleTest {
protected:
    FeedBuilderTest() {
        auto user = currentUser();
        user->identity().uid = "100";
        user->identity().nickname = "新名字";
    }
    std::shared_ptr<LoadDataModel> builder = LoadDataModel::dataModel();
};

TEST_F(FeedBuilderTest, JoinsPraiseAndCommentsByNumericPostId) {
    // Ids that are no numbers belong to nothing; "-0123" (a temporary id read back) is -123.
    const std::vector<MessageDO> posts = {post("12", "今天开运动会", {"k1"}), post("abc"), post("0"),
                                          post("-0123")};
    const std::vector<LoadPraiseInfo> praises = {
        praise("12", "7", "王老师"), praise("12", "100", "旧名字"), praise("12", "8", ""),
        praise("12", "9", "刘芳"),   praise("abc", "7", "王老师"),  praise("xyz", "7", "王老师"),
        praise("", "7", "王老师"),   praise("-123", "9", "刘芳"),   praise("13", "7", "王老师")};
    const std::vector<LoadReplyDO> replies = {comment("12", "31", "好"), comment("12", "32", std::nullopt),
                                              comment("12", "33", ""),   comment("abc", "31", "好"),
                                              comment("0", "34", "零"),  comment("zz", "31", "好")};
    const auto rows = builder->DataMessageArr(posts, praises, replies);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(builder->tableDataSource, rows);
    ASSERT_EQ(builder->contentDataSource.size(), 4u);

    const WFMessageBody& first = rows[0]->messageBody();
    EXPECT_EQ(first.postId, "12");
    EXPECT_EQ(first.posterUid, "201");
    EXPECT_EQ(first.posterNick, "静静");
    EXPECT_EQ(first.posterImgstr, "icon-201");
    EXPECT_EQ(first.posterCoverImgstr, "cover-201");
    EXPECT_EQ(first.posterTime, "2015-09-01 10:00:00");
    EXPECT_EQ(first.isSuccess, "1");
    EXPECT_EQ(*first.posterPostImgUrl, (std::vector<std::string>{"k1"}));
    EXPECT_EQ(*first.posterPostImage, (std::vector<PostImage>{std::string("k1")}));
    // The own praise shows the name the user has now; a praiser without a name is counted but
    // not named; records of other posts stay out.
    EXPECT_EQ(*first.posterFavour, (std::vector<std::string>{"王老师", "新名字", "刘芳"}));
    EXPECT_EQ(*first.favourUidArray, (std::vector<std::string>{"7", "100", "8", "9"}));
    EXPECT_EQ(*first.posterFavourInfo, (std::vector<FavourBody>{{"王老师", "7", "全名7", "9"},
                                                                {"新名字", "100", "全名100", "9"},
                                                                {"", "8", "全名8", "9"},
                                                                {"刘芳", "9", "全名9", "9"}}));
    EXPECT_TRUE(first.isFavour);
    // A comment without content makes no line and no commenter; "" is a comment.
    EXPECT_EQ(*first.posterReplies,
              (std::vector<WFReplyBody>{{"李明", "31", "c31", "", "好"}, {"李明", "33", "c33", "", ""}}));
    EXPECT_EQ(*first.repliesUidArray, (std::vector<std::string>{"31", "33"}));

    const WFMessageBody& notANumber = rows[1]->messageBody();
    EXPECT_TRUE(notANumber.posterFavour->empty());
    EXPECT_TRUE(notANumber.favourUidArray->empty());
    EXPECT_TRUE(notANumber.posterReplies->empty());
    EXPECT_FALSE(notANumber.isFavour);
    EXPECT_EQ(*rows[2]->messageBody().repliesUidArray, (std::vector<std::string>{"34"}));
    EXPECT_EQ(*rows[3]->messageBody().posterFavour, (std::vector<std::string>{"刘芳"}));

    // Each row measured for the screen: one line of text, one of praise names, two comment
    // lines, one row of pictures.
    EXPECT_EQ(rows[0]->unFoldShuoHeight, 24);
    EXPECT_EQ(rows[0]->favourHeight, 24);
    EXPECT_EQ(rows[0]->replyHeight, 29 + 29);
    EXPECT_EQ(rows[0]->showImageHeight, 96);
    EXPECT_TRUE(rows[0]->islessLimit);
    EXPECT_EQ(rows[1]->favourHeight, 0);
    EXPECT_EQ(rows[1]->replyHeight, 0);
    EXPECT_FALSE(rows[1]->showImageArray);

    // No posts, no rows, whatever else there is.
    EXPECT_TRUE(builder->DataMessageArr({}, praises, replies).empty());
    EXPECT_TRUE(builder->contentDataSource.empty());
}

TEST_F(FeedBuilderTest, TheOwnPraiseMarksThePostWhereverItStands) {
    for (const auto& order :
         {std::vector<std::string>{"100", "7", "8"}, std::vector<std::string>{"7", "8", "100"}}) {
        std::vector<LoadPraiseInfo> praises;
        for (const auto& uid : order)
            praises.push_back(praise("5", uid, "名" + uid));
        const auto rows = builder->DataMessageArr({post("5")}, praises, {});
        EXPECT_TRUE(rows[0]->messageBody().isFavour) << order.front();
    }
    // Signed out (no user id): no praise is the user's, not even one without an id.
    currentUser()->identity().uid.clear();
    const auto rows =
        builder->DataMessageArr({post("5")}, {praise("5", "", "无名"), praise("5", "abc", "字母")}, {});
    EXPECT_FALSE(rows[0]->messageBody().isFavour);
    EXPECT_EQ(*rows[0]->messageBody().posterFavour, (std::vector<std::string>{"无名", "字母"}));
}

TEST_F(FeedBuilderTest, NewPostsAtTheTopAndDeletedOnesForgotten) {
    builder->DataMessageArr({post("1"), post("2"), post("2")}, {}, {});
    WFMessageBody fresh;
    fresh.postId = "-4512345";
    fresh.posterContent = "刚发的";
    fresh.isSuccess = "0";
    LoadDataModel::Rows page;
    auto& same = builder->insertNewBlog(fresh, page);
    EXPECT_EQ(&same, &page);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0]->messageBody().postId, "-4512345");
    EXPECT_EQ(page[0]->unFoldShuoHeight, 24);
    // Only the page holds it: the builder's own lists stay, and forgetting it changes nothing.
    EXPECT_EQ(builder->contentDataSource.size(), 3u);
    builder->deleteOldBlog("-4512345");
    EXPECT_EQ(builder->contentDataSource.size(), 3u);

    // The first body of that id, compared as text; the rows stay as they are.
    builder->deleteOldBlog("02");
    EXPECT_EQ(builder->contentDataSource.size(), 3u);
    builder->deleteOldBlog("2");
    ASSERT_EQ(builder->contentDataSource.size(), 2u);
    EXPECT_EQ(builder->contentDataSource[0].postId, "1");
    EXPECT_EQ(builder->contentDataSource[1].postId, "2");
    EXPECT_EQ(builder->tableDataSource.size(), 3u);
}

} // namespace
} // namespace circle_test

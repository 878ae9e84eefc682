/*
 * Checks how the circle record types are built from dictionary rows and how a post body shares its
 * lists. MessageDO and LoadPraiseInfo read Value objects whose ids come either as texts or as
 * numbers, and they keep every id as a string. A key the row lacks becomes an empty string, or an
 * unset optional for isSuccess. Copies of a WFMessageBody share the lists behind its pointer
 * fields, while its plain string fields stay separate for each copy.
 */
#include "circle/LoadPraiseInfo.h"
#include "circle/MessageDO.h"
#include "circle/WFMessageBody.h"

#include <gtest/gtest.h>

namespace school {
namespace {

using foundation::Value;

TEST(CircleRecordsTest, MessageDOFromFeedAndPersonRows) {
    // A feed row as the cache reader hands it in: ids as texts, the state "" for a NULL column.
    const Value feedRow = Value::object({{"postId", "-1203456"},
                                         {"uid", "10101"},
                                         {"xm", "王芳"},
                                         {"nick", "芳"},
                                         {"icon", "icon/1"},
                                         {"coverImg", ""},
                                         {"range", "1,2"},
                                         {"content", "hi[em:3:]"},
                                         {"files", Value::array({"k/1", "k/2"})},
                                         {"sendTime", "2015-03-02 08:01:02"},
                                         {"isSuccess", ""}});
    // The empty isSuccess text is kept as a present optional holding "", which is distinct from a
    // row with no state at all.
    const MessageDO feed = MessageDO::initWithDict(feedRow);
    EXPECT_EQ(feed.postId, "-1203456");
    EXPECT_EQ(feed.posterFullName, "王芳");
    EXPECT_EQ(feed.posterNick, "芳");
    EXPECT_EQ(feed.postFiles, (std::vector<std::string>{"k/1", "k/2"}));
    ASSERT_TRUE(feed.isSuccess.has_value());
    EXPECT_EQ(*feed.isSuccess, "");
    // The row has no postAfterId key, so the field falls back to an empty string.
    EXPECT_EQ(feed.postAfterId, "");

    // One person's rows have neither a state nor a cover; their pictures may be none.
    const MessageDO person = MessageDO::initWithDict(
        Value::object({{"postId", 7}, {"uid", 10101}, {"files", Value(foundation::Array{})}}));
    // The numeric postId 7 and uid 10101 come out as the texts "7" and "10101".
    EXPECT_EQ(person.postId, "7");
    EXPECT_EQ(person.posterUid, "10101");
    // With no isSuccess key the optional stays unset, unlike the feed row's present but empty
    // value.
    EXPECT_FALSE(person.isSuccess.has_value());
    EXPECT_EQ(person.posterCoverImg, "");
    EXPECT_TRUE(person.postFiles.empty());
    EXPECT_EQ(person.postContent, "");
}

TEST(CircleRecordsTest, LoadPraiseInfoFromDictionary) {
    const Value list = Value::array({Value::object({{"uid", "3"}})});
    const LoadPraiseInfo praiser = LoadPraiseInfo::initWithDict(Value::object(
        {{"postId", 12}, {"rateCnt", 2}, {"list", list}, {"uid", "3"}, {"xm", "李雷"}, {"nick", "雷"}}));
    EXPECT_EQ(praiser.postId, "12");
    EXPECT_EQ(praiser.rateCnt, "2");
    EXPECT_EQ(praiser.listArr, list);
    EXPECT_EQ(praiser.nick, "雷");
    // An empty dictionary still builds a record; the missing rateCnt reads as "".
    EXPECT_EQ(LoadPraiseInfo::initWithDict(Value::object({})).rateCnt, "");
}

TEST(CircleRecordsTest, PostBodyStartsEmptyAndSharesItsListsWithEveryHolder) {
    WFMessageBody body;
    EXPECT_FALSE(body.isFavour);
    // Each of the five list pointers is allocated and empty on construction, so a holder can push
    // into it without a null check.
    for (const auto* list : {body.posterFavour.get(), body.favourUidArray.get(), body.repliesUidArray.get(),
                             body.posterPostImgUrl.get(), body.postRangArr.get()}) {
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->empty());
    }
    ASSERT_NE(body.posterReplies, nullptr);
    ASSERT_NE(body.posterFavourInfo, nullptr);
    ASSERT_NE(body.posterPostImage, nullptr);

    // A page that holds the post adds a comment and a praise: the other holder sees both,
    // while its texts stay its own.
    WFMessageBody held = body;
    held.posterReplies->push_back({"芳", "10101", "9", "", "好"});
    held.repliesUidArray->push_back("10101");
    held.posterFavour->push_back("芳");
    held.posterContent = "changed";
    ASSERT_EQ(body.posterReplies->size(), 1u);
    EXPECT_EQ(body.posterReplies->front().replyInfo, "好");
    EXPECT_EQ(*body.repliesUidArray, std::vector<std::string>{"10101"});
    EXPECT_EQ(*body.posterFavour, std::vector<std::string>{"芳"});
    EXPECT_EQ(body.posterContent, "");
}

} // namespace
} // namespace school

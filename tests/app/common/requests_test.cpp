// The endpoints' request types: where they go, what they send, and how their answers are
// read (loose types, required fields).

#include "common/requests/AddbindRequest.h"
#include "common/requests/AppVersionRequest.h"
#include "common/requests/BindinfoRequest.h"
#include "common/requests/BlogPraiseRequest.h"
#include "common/requests/CheckFriendRequestRequest.h"
#include "common/requests/DeleteFriendContactRequest.h"
#include "common/requests/FeedbackRequest.h"
#include "common/requests/GetGuardianInfoRequest.h"
#include "common/requests/GetMoreCommentRequest.h"
#include "common/requests/GetMorePraiseCommentRequest.h"
#include "common/requests/GetResourcesRequest.h"
#include "common/requests/GetSendAndReceiveFriendRequestRequest.h"
#include "common/requests/GetTeachersByStudentRequest.h"
#include "common/requests/GetUserByUidRequest.h"
#include "common/requests/GetWantUserRequest.h"
#include "common/requests/LoginRequest.h"
#include "common/requests/LogoutRequest.h"
#include "common/requests/LookBlogRequest.h"
#include "common/requests/PushVersionRequest.h"
#include "common/requests/PutTokenRequest.h"
#include "common/requests/RemovebindRequest.h"
#include "common/requests/SelectUserInfoRequest.h"
#include "common/requests/SendFriendRequestRequest.h"
#include "common/requests/UpdatePswOnlineRequest.h"
#include "common/session/AppConfig.h"
#include "platform/foundation/Json.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>

using namespace school;

namespace {

using foundation::Value;

Value json(const char* text) {
    return foundation::json::parse(text).valueOr(Value());
}

class Requests : public school::test::AppTest {
protected:
    void SetUp() override {
        foundation::Config config;
        config.securityServer = "https://security.test:8090/v2";
        config.apiServer = "http://api.test/v2";
        AppConfig::set(config);
        http->setResponder(
            [](const net::FakeHttpTransport::Request&) { return net::FakeHttpTransport::json({}); });
    }
};

TEST_F(Requests, EachGoesToItsServerWithItsBody) {
    const Value device = Value::object({{"version", 205}, {"type", 1}});
    send(LoginRequest{"202301010001", "d1g35t"}, {});
    send(GetUserByUidRequest{"ssid-1", "1001"}, {});
    send(AppVersionRequest{device}, {});
    send(PutTokenRequest{device}, {});
    send(PushVersionRequest{"ssid-1", Value::object({{"systemType", 1}})}, {});
    send(GetResourcesRequest{}, {});
    send(LogoutRequest{"ssid-1"}, {});
    send(UpdatePswOnlineRequest{"0ld", "n3w", "ssid-1"}, {});
    send(FeedbackRequest{"ssid-1", " 建议 ", "h45h"}, {});

    const struct {
        const char* url;
        Value body;
    } expected[] = {
        {"https://security.test:8090/v2/login",
         Value::object({{"account", "202301010001"}, {"password", "d1g35t"}})},
        {"https://security.test:8090/v2/GetUserByUid",
         Value::object({{"ssid", "ssid-1"}, {"data", Value::object({{"uid", "1001"}})}})},
        {"http://api.test/v2/app/version", device},
        {"http://api.test/v2/app/putToken", device},
        {"https://security.test:8090/v2/pushVersion",
         Value::object({{"ssid", "ssid-1"}, {"data", Value::object({{"systemType", 1}})}})},
        {"http://api.test/v2/getResources", Value()},
        {"https://security.test:8090/v2/logout", Value::object({{"ssid", "ssid-1"}})},
        {"https://security.test:8090/v2/updatePswOnline",
         Value::object({{"oldpassword", "0ld"}, {"password", "n3w"}, {"ssid", "ssid-1"}})},
        {"https://security.test:8090/v2/feedback",
         Value::object(
             {{"ssid", "ssid-1"}, {"data", Value::object({{"content", " 建议 "}, {"hash", "h45h"}})}})},
    };
    const auto& sent = http->requests();
    ASSERT_EQ(sent.size(), std::size(expected));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].method, "POST");
        EXPECT_EQ(sent[i].url, expected[i].url);
        EXPECT_EQ(sent[i].body, expected[i].body) << expected[i].url;
    }
    EXPECT_TRUE(sent[5].body.isNothing()) << "the guide list goes without a body";
}

TEST(RequestAnswers, LogInNeedsAStateAndASessionWithASuccess) {
    const struct {
        const char* answer;
        bool usable;
        int state;
        const char* ssid;
        const char* uid;
    } cases[] = {
        {R"({"state":0,"info":{"ssid":"s-1","uid":1001}})", true, 0, "s-1", "1001"},
        {R"({"state":"0","info":{"ssid":"s-1","uid":"1001"}})", true, 0, "s-1", "1001"},
        {R"({"state":9})", true, 9, "", ""},
        {R"({"state":10,"info":{"ssid":"s-2"}})", true, 10, "s-2", ""},
        {R"({"info":{"ssid":"s-1","uid":1001}})", false, 0, "", ""},
        {R"({"state":[0]})", false, 0, "", ""},
        {R"({"state":0,"info":{"uid":1001}})", false, 0, "", ""},
        {R"({"state":0,"info":{"ssid":"s-1"}})", false, 0, "", ""},
        {"[]", false, 0, "", ""},
    };
    for (const auto& c : cases) {
        const auto answer = LoginRequest::read(json(c.answer));
        ASSERT_EQ(answer.ok(), c.usable) << c.answer;
        if (!c.usable) {
            EXPECT_NE(answer.error().message.find("the answer has no usable"), std::string::npos);
            continue;
        }
        EXPECT_EQ(answer->state, c.state) << c.answer;
        EXPECT_EQ(answer->ssid, c.ssid) << c.answer;
        EXPECT_EQ(answer->uid, c.uid) << c.answer;
    }
    EXPECT_EQ(LoginRequest::read(json(R"({"info":{"uid":7}})")).error().message,
              "the answer has no usable \"state\"");
    EXPECT_EQ(LoginRequest::sessionIdIn(json(R"({"info":{"ssid":"s-9"}})")), "s-9") << "even without a state";
}

TEST(RequestAnswers, TheUsersRecordNeedsItsIdOnlyWhenItCame) {
    const auto record = GetUserByUidRequest::read(json(
        R"({"err":0,"data":{"uid":1001,"sjhm":"137","xbm":"1","nick":"小洋","xm":"刘小洋","icon":"i1","utype":4}})"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->uid, "1001");
    EXPECT_EQ(record->nick, "小洋");
    EXPECT_EQ(record->icon, std::optional<std::string>("i1"));
    EXPECT_EQ(record->topIcon, std::nullopt) << "no cover";
    EXPECT_EQ(record->utype, Value(4));

    EXPECT_TRUE(GetUserByUidRequest::read(json(R"({"err":2})"))) << "a refusal without a record";
    EXPECT_FALSE(GetUserByUidRequest::read(json(R"({"data":{"uid":1001}})"))) << "no err";
    EXPECT_FALSE(GetUserByUidRequest::read(json(R"({"err":0,"data":{"xm":"刘"}})")))
        << "a record without its id";
}

TEST(RequestAnswers, OptionalAndRequiredCodesOfTheSmallerEndpoints) {
    const auto version = AppVersionRequest::read(json("{}"));
    ASSERT_TRUE(version) << "a missing status counts as 0";
    EXPECT_EQ(version->status, 0);
    EXPECT_EQ(version->url, "");
    EXPECT_EQ(AppVersionRequest::read(json(R"({"status":"3","url":"https://u.test"})"))->status, 3);

    EXPECT_FALSE(PushVersionRequest::read(json("{}")));
    EXPECT_EQ(PushVersionRequest::read(json(R"({"status":7})"))->status, 7);

    EXPECT_FALSE(GetResourcesRequest::read(json(R"({"data":[]})")));
    EXPECT_TRUE(GetResourcesRequest::read(json(R"({"err":0})"))->items.empty());
    const auto list = GetResourcesRequest::read(
        json(R"({"err":0,"data":[{"id":3,"version":"2","url":"http://a/3_2.zip","showTime":-1}]})"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->items.size(), 1u);
    EXPECT_EQ(list->items[0].id, Value(3));
    EXPECT_EQ(list->items[0].version, Value("2"));
    EXPECT_EQ(list->items[0].showTime, Value(-1));
    EXPECT_TRUE(list->items[0].startTime.isNil());
    EXPECT_EQ(list->items[0].entry["url"], Value("http://a/3_2.zip"));

    EXPECT_FALSE(UpdatePswOnlineRequest::read(json(R"({"err":0})")));
    EXPECT_EQ(UpdatePswOnlineRequest::read(json(R"({"state":"13"})"))->state, 13);
    EXPECT_FALSE(FeedbackRequest::read(json(R"({"state":0})")));
    EXPECT_EQ(FeedbackRequest::read(json(R"({"err":3})"))->err, 3);
}

TEST_F(Requests, TheRostersSendTheStudentAsANumberAndReadOnlyAListAsTheirList) {
    send(GetTeachersByStudentRequest{"ssid-1", 10201}, {});
    send(GetGuardianInfoRequest{"ssid-1", 10201}, {});
    const auto& sent = http->requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].url, "https://security.test:8090/v2/GetTeachersByStudent");
    EXPECT_EQ(sent[0].body, Value::object({{"ssid", "ssid-1"}, {"data", Value::object({{"uid", 10201}})}}));
    EXPECT_EQ(sent[1].url, "https://security.test:8090/v2/get_guardian_info");
    EXPECT_EQ(sent[1].body, Value::object({{"ssid", "ssid-1"}, {"uid", 10201}}));

    EXPECT_FALSE(GetTeachersByStudentRequest::read(json(R"({"data":{"list":[]}})")));
    EXPECT_EQ(GetTeachersByStudentRequest::read(json(R"({"err":"5"})"))->err, 5);
    for (const char* list :
         {R"({"err":0})", R"({"err":0,"data":{"list":null}})", R"({"err":0,"data":{"list":{}}})"})
        EXPECT_FALSE(GetTeachersByStudentRequest::read(json(list))->list) << list;
    EXPECT_EQ(
        GetTeachersByStudentRequest::read(json(R"({"err":0,"data":{"list":[{"uid":1}]}})"))->list->size(),
        1u);
    EXPECT_FALSE(GetGuardianInfoRequest::read(json(R"({"err":0,"info":{"list":"x"}})"))->list);
    EXPECT_EQ(GetGuardianInfoRequest::read(json(R"({"err":0,"info":{"list":[{},{}]}})"))->list->size(), 2u);
}

TEST_F(Requests, TheFriendEndpointsSendNumbersWhereTheServiceWantsThem) {
    send(GetWantUserRequest{"s", 2001}, {});
    send(SendFriendRequestRequest{"s", 2001}, {});
    send(DeleteFriendContactRequest{"s", "2001"}, {});
    send(GetSendAndReceiveFriendRequestRequest{"s"}, {});
    send(CheckFriendRequestRequest{"s", 2001, 2}, {});
    send(SelectUserInfoRequest{"s", "12 3"}, {});
    const auto data = [](Value inner) { return Value::object({{"ssid", "s"}, {"data", std::move(inner)}}); };
    const struct {
        const char* url;
        Value body;
    } expected[] = {
        {"https://security.test:8090/v2/GetWantUser", data(Value::object({{"uid", 2001}}))},
        {"https://security.test:8090/v2/sendFriendRequest", data(Value::object({{"uid", 2001}}))},
        {"https://security.test:8090/v2/deleteFriendContact", data(Value::object({{"uid", "2001"}}))},
        {"https://security.test:8090/v2/getSendAndReceiveFriendRequest", Value::object({{"ssid", "s"}})},
        {"https://security.test:8090/v2/checkFriendRequest",
         data(Value::object({{"uid", 2001}, {"authed", 2}}))},
        {"https://security.test:8090/v2/selectUserInfo", data(Value::object({{"account", "12 3"}}))},
    };
    const auto& sent = http->requests();
    ASSERT_EQ(sent.size(), std::size(expected));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].url, expected[i].url);
        EXPECT_EQ(sent[i].body, expected[i].body) << expected[i].url;
    }
}

TEST_F(Requests, TheBindingEndpointsSendFlatBodiesAndReadTheirState) {
    send(BindinfoRequest{1, "PB1"}, {});
    send(AddbindRequest{"s", "PB1", "爸爸"}, {});
    send(RemovebindRequest{"s", 1234}, {});
    const auto& sent = http->requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].url, "https://security.test:8090/v2/bindinfo");
    EXPECT_EQ(sent[0].body, Value::object({{"type", 1}, {"qcode", "PB1"}}));
    EXPECT_EQ(sent[1].url, "https://security.test:8090/v2/addbind");
    EXPECT_EQ(sent[1].body, Value::object({{"ssid", "s"}, {"qcode", "PB1"}, {"relation", "爸爸"}}));
    EXPECT_EQ(sent[2].url, "https://security.test:8090/v2/removebind");
    EXPECT_EQ(sent[2].body, Value::object({{"ssid", "s"}, {"uid", 1234}}));

    EXPECT_FALSE(AddbindRequest::read(json(R"({"err":0})")));
    EXPECT_EQ(AddbindRequest::read(json(R"({"state":"34"})"))->state, 34);
    EXPECT_EQ(RemovebindRequest::read(json(R"({"state":5})"))->state, 5);
    EXPECT_FALSE(BindinfoRequest::read(json(R"({"info":{}})")));
    // A student only when "data" is an object.
    EXPECT_TRUE(BindinfoRequest::read(json(R"({"state":0,"info":{"data":null}})"))->data.isNothing());
    EXPECT_EQ(
        BindinfoRequest::read(json(R"({"state":0,"info":{"type":1,"data":{"xm":"陈悦"}}})"))->data["xm"],
        Value("陈悦"));
}

TEST(RequestAnswers, FriendAnswersNeedTheirCodeAndAFoundUserItsId) {
    EXPECT_FALSE(GetWantUserRequest::read(json("{}")));
    EXPECT_EQ(GetWantUserRequest::read(json(R"({"err":"2"})"))->err, 2);
    EXPECT_FALSE(SendFriendRequestRequest::read(json(R"({"data":{}})")));
    EXPECT_EQ(CheckFriendRequestRequest::read(json(R"({"err":3})"))->err, 3);

    EXPECT_FALSE(SelectUserInfoRequest::read(json(R"({"err":0,"data":{"icon":"k"}})")))
        << "found, but nobody";
    EXPECT_EQ(SelectUserInfoRequest::read(json(R"({"err":2})"))->err, 2);
    EXPECT_EQ(SelectUserInfoRequest::read(json(R"({"err":0,"data":{"uid":"2001"}})"))->uid, Value("2001"));

    const auto lists = GetSendAndReceiveFriendRequestRequest::read(
        json(R"({"err":0,"data":{"from":[{"uid":1},"junk"],"to":[{"uid":2},{"uid":3}]}})"));
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->from.size(), 1u);
    EXPECT_EQ(lists->to.size(), 2u);
    EXPECT_TRUE(GetSendAndReceiveFriendRequestRequest::read(json(R"({"err":5})"))->to.empty());
}

} // namespace

TEST_F(Requests, TheCircleOperationsGoToTheCircleServerAndTakeAnAnswerWithoutErrAsASuccess) {
    LookBlogRequest page{"s", "", "1"};
    page.beforeId = 42;
    send(page, {});
    send(GetMorePraiseCommentRequest{"s", {"42", "-1203456"}}, {});
    send(GetMoreCommentRequest{"s", {{"42", ""}}}, {});
    send(BlogPraiseRequest{"s", "42", false}, {});
    const struct {
        const char* url;
        Value data;
    } expected[] = {
        {"http://127.0.0.1:8080/v2/blog/lookBlog",
         Value::object({{"uid", ""}, {"userType", "1"}, {"beforeId", 42}, {"afterId", "-1"}})},
        {"http://127.0.0.1:8080/v2/blog/GetMorePraiseComment",
         Value::object({{"list", Value::array({Value::object({{"postId", "42"}}),
                                               Value::object({{"postId", "-1203456"}})})}})},
        {"http://127.0.0.1:8080/v2/blog/GetMoreComment",
         Value::object({{"list", Value::array({Value::object({{"postId", "42"}, {"afterId", ""}})})}})},
        {"http://127.0.0.1:8080/v2/blog/praise", Value::object({{"postId", "42"}, {"status", "false"}})},
    };
    const auto& sent = http->requests();
    ASSERT_EQ(sent.size(), std::size(expected));
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].url, expected[i].url);
        EXPECT_EQ(sent[i].body, Value::object({{"ssid", "s"}, {"data", expected[i].data}}));
    }

    const auto posts =
        LookBlogRequest::read(json(R"({"data":{"list":[{"postId":7},{"uid":1},{"postId":"8"}]}})"));
    ASSERT_TRUE(posts);
    EXPECT_TRUE(posts->code.missing);
    EXPECT_EQ(posts->code.err, 0);
    ASSERT_EQ(posts->posts.size(), 2u) << "an item without a post id names no post";
    EXPECT_EQ(posts->posts[1]["postId"], Value("8"));
    EXPECT_FALSE(LookBlogRequest::read(json("[]"))) << "an answer that is no object";
    EXPECT_EQ(LookBlogRequest::read(json(R"({"err":"5"})"))->code.err, 5);

    const auto praise = GetMorePraiseCommentRequest::read(
        json(R"({"err":0,"data":{"list":[{"postId":7,"rateCnt":"2","list":[{"uid":1}]},{"rateCnt":1}]}})"));
    ASSERT_EQ(praise->entries.size(), 1u);
    EXPECT_EQ(praise->entries[0].rateCnt, Value("2"));
    const auto comments = GetMoreCommentRequest::read(json(
        R"({"err":0,"data":{"list":[{"postId":7,"list":[{"id":1},"x",null]},{"postId":8,"list":null}]}})"));
    ASSERT_EQ(comments->entries.size(), 2u);
    EXPECT_EQ(comments->entries[0].comments.size(), 1u);
    EXPECT_TRUE(comments->entries[1].comments.empty());

    EXPECT_EQ(BlogPraiseRequest::read(json(R"({"err":0,"data":{"status":"1","postId":7}})"))->status, 1);
    EXPECT_EQ(BlogPraiseRequest::read(json(R"({"err":0,"data":{}})"))->status, -1);
    EXPECT_FALSE(BlogPraiseRequest::read(json(R"({"err":5})"))->code.missing);
}

// The admin's messages for people and tests: chat messages sent as a user, notices stored
// and pushed, recalls of notices and chat messages, over the whole stand-in.

#include "StandinTestSupport.h"
#include "long_connection_fixture.h"

#include <gtest/gtest.h>

namespace standin::test {
namespace {

using foundation::Value;

// Every admin call in this file sends this header; requests that do not carry it are never tried
// here.
const httplib::Headers kToken{{"X-Admin-Token", kAdminToken}};

// A stand-in of its own whose long connection speaks the fixture's pass phrase, with a user
// logged in over HTTPS and on the long connection.
struct Online {
    TempDir dir;
    std::unique_ptr<RunningStandin> s;
    // The loop must be declared before the client that is built on it, so it outlives the client
    // when members are destroyed in reverse order.
    core::RunLoop loop;
    std::unique_ptr<lc_test::Client> link;
    lc_test::TestUser user;

    explicit Online(const std::string& account, const std::string& password) {
        Settings settings = testSettings(dir.path);
        settings.socketPassPhrase = lc_test::kPassPhrase;
        s = std::make_unique<RunningStandin>(settings);
        if (!s->start()) return;
        const auto session = s->login(account, password);
        // The user keeps the uid, password and session id, because lc_test::openPayload needs them
        // to read the payloads pushed to this user.
        user = {session.uid, "", password, session.ssid};
        link = std::make_unique<lc_test::Client>(loop, static_cast<std::uint16_t>(s->service.ports().socket));
        // Logs in on the long connection with the session from the HTTPS log-in, so pushes for
        // this uid reach this link.
        link->logIn(session.ssid);
    }
    Answer admin(const std::string& path, const Value& body) {
        return postJson(*s->admin(), path, body, kToken);
    }
};

TEST(StandinPushes, AChatSentAsAUserArrivesOnlineAndWaitsForTheOffline) {
    Online parent("13900000001", "parent01");
    ASSERT_TRUE(parent.link);
    // From the teacher to the parent (online) and to the class's parents' group.
    const Answer direct = parent.admin(
        "/admin/chat", Value::object({{"from", 10001}, {"destId", 10101}, {"content", "明天见"}}));
    // On failure the raw answer is printed, so a refusal's error text shows in the test log.
    ASSERT_EQ(direct.body["err"], Value(0)) << direct.raw;
    // next() takes the following frame from the long connection, and its data is opened as this
    // user.
    const Value page = lc_test::openPayload(parent.link->next()["data"], parent.user);
    ASSERT_EQ(page["list"].size(), 1u);
    EXPECT_EQ(page["list"][0]["msgId"], direct.body["msgId"]);
    EXPECT_EQ(page["list"][0]["xm"], Value("王丽"));
    EXPECT_EQ(page["list"][0]["content"], Value("明天见"));

    // destType 1 sends to group 501 instead of to a single user; the parent receives it as a
    // member of that group.
    const Answer group =
        parent.admin("/admin/chat",
                     Value::object({{"from", 10001}, {"destId", 501}, {"destType", 1}, {"content", "开会"}}));
    ASSERT_EQ(group.body["err"], Value(0)) << group.raw;
    EXPECT_EQ(lc_test::openPayload(parent.link->next()["data"], parent.user)["destType"], Value(1));
    // Every member but the sender has it until acknowledged; 13900000002, offline, pulls it later.
    const auto pending = parent.s->service.store().query(
        "SELECT recipient FROM deliveries WHERE messageId=? AND delivered=0 ORDER BY recipient",
        {group.body["msgId"]});
    ASSERT_TRUE(pending);
    // The sender 10001 gets no row. The online parent's row is still undelivered, because the
    // frame has not been acknowledged.
    EXPECT_EQ(pending->size(), 3u); // 10002, 10101 and 10102

    struct Case {
        const char* name;
        Value body;
        int status, err;
    };
    const Case refusals[] = {
        {"no content", Value::object({{"from", 10001}, {"destId", 10101}}), 400, 90},
        {"uid as text", Value::object({{"from", "10001"}, {"destId", 10101}, {"content", "x"}}), 400, 90},
        {"unknown recipient", Value::object({{"from", 10001}, {"destId", 1}, {"content", "x"}}), 409, 2},
        {"unknown sender", Value::object({{"from", 1}, {"destId", 10101}, {"content", "x"}}), 409, 2},
        {"not a member", Value::object({{"from", 10003}, {"destId", 501}, {"destType", 1}, {"content", "x"}}),
         409, 1},
        {"msgType 5", Value::object({{"from", 10001}, {"destId", 10101}, {"msgType", 5}, {"content", "x"}}),
         409, 90},
    };
    for (const auto& c : refusals) {
        const Answer a = parent.admin("/admin/chat", c.body);
        EXPECT_EQ(a.status, c.status) << c.name << " " << a.raw;
        EXPECT_EQ(a.body["err"], Value(c.err)) << c.name;
    }
    // No refused chat may leave a frame on the parent's link; anything that did would show up here
    // as pending.
    EXPECT_FALSE(parent.link->hasPending());
}

TEST(StandinPushes, ANoticeIsStoredAndPushedToItsRecipientsOnline) {
    Online parent("13900000001", "parent01");
    ASSERT_TRUE(parent.link);
    // The same notice is sent once for each of the four categories, and the trace names the
    // category that failed.
    for (int category : {1, 2, 3, 4}) {
        SCOPED_TRACE(category);
        const Answer made = parent.admin(
            "/admin/notice",
            Value::object({{"to", Value::array({10101, 10102})},
                           {"category", category},
                           {"title", "通知 " + std::to_string(category)},
                           {"operationType", 2},
                           {"msg", Value::object({{"open", Value::object({{"ui", "common.viewText"}})}})}}));
        ASSERT_EQ(made.body["err"], Value(0)) << made.raw;
        // Only recipients online at the moment of storing appear in "pushed"; the notice to 10102
        // stays in the store.
        EXPECT_EQ(made.body["pushed"], Value::array({10101})) << "10102 is offline";
        const Value pushed = parent.link->next();
        // Notices arrive as frames with code 604 and err 0, while chat frames in the test above
        // are read without checking a code.
        EXPECT_EQ(pushed["code"], Value(604));
        EXPECT_EQ(pushed["err"], Value(0));
        const Value list = lc_test::openPayload(pushed["data"], parent.user);
        // The notice payload is a bare list, not an object with a "list" member as in chat pages.
        ASSERT_EQ(list.size(), 1u);
        const Value& notice = list[0];
        EXPECT_EQ(notice["id"], made.body["id"]);
        EXPECT_EQ(notice["category"], Value(category));
        EXPECT_EQ(notice["operationType"], Value(2));
        EXPECT_EQ(notice["msg"]["open"]["ui"], Value("common.viewText"));
        // The time is formatted as a fixed 19-character text.
        EXPECT_EQ(notice["time"].text().size(), 19u);
        EXPECT_FALSE(notice["icon"].text().empty()) << "the category's picture";
        for (const char* key : {"deleteAfterOpen", "subTitle", "relateType", "relateId"})
            EXPECT_TRUE(notice.contains(key)) << key;
    }
    // The three refusals are posted in array order: "to" as the word "all" with category 5 (400),
    // a list with the unknown uid 1 (409), and a bare number instead of a list (400).
    const Answer refused[] = {
        parent.admin("/admin/notice", Value::object({{"to", "all"}, {"category", 5}, {"title", "x"}})),
        parent.admin("/admin/notice",
                     Value::object({{"to", Value::array({1})}, {"category", 1}, {"title", "x"}})),
        parent.admin("/admin/notice", Value::object({{"to", 10101}, {"category", 1}, {"title", "x"}})),
    };
    EXPECT_EQ(refused[0].status, 400);
    EXPECT_EQ(refused[1].status, 409);
    EXPECT_EQ(refused[2].status, 400);
    // The refused notices pushed nothing.
    EXPECT_FALSE(parent.link->hasPending());
}

TEST(StandinPushes, RecallsWithdrawWhatTheyNameAndTellTheUsersOnline) {
    Online parent("13900000001", "parent01");
    ASSERT_TRUE(parent.link);
    // Takes the next frame and expects a recall of code 606 whose payload is exactly one entry
    // with the given id, message and category.
    auto recalled = [&](int category, const Value& id) {
        const Value pushed = parent.link->next();
        EXPECT_EQ(pushed["code"], Value(606));
        EXPECT_EQ(pushed["err"], Value(0));
        const Value list = lc_test::openPayload(pushed["data"], parent.user);
        EXPECT_EQ(list,
                  Value::array({Value::object({{"id", id}, {"message", "已撤回"}, {"category", category}})}));
    };

    // A seeded notice of the parent's: gone from the store for every recipient.
    Answer a =
        parent.admin("/admin/recall", Value::object({{"category", 1}, {"id", 9001}, {"message", "已撤回"}}));
    ASSERT_EQ(a.body["err"], Value(0)) << a.raw;
    recalled(1, Value(9001));
    // A notice recall deletes the notice's rows for every recipient, not just for the parent.
    EXPECT_TRUE(
        parent.s->service.store().query("SELECT 1 FROM noticeRecipients WHERE noticeId=9001")->empty());
    // The same recall again finds nothing and answers 409.
    a = parent.admin("/admin/recall", Value::object({{"category", 1}, {"id", 9001}, {"message", "已撤回"}}));
    EXPECT_EQ(a.status, 409) << "nothing left to recall";

    // A chat message to the parent that has not been pulled: not delivered any more.
    const Answer sent = parent.admin(
        "/admin/chat", Value::object({{"from", 10001}, {"destId", 10101}, {"content", "发错了"}}));
    // This frame is dropped so that the next frame read is the recall.
    parent.link->next(); // its delivery
    a = parent.admin("/admin/recall",
                     Value::object({{"category", 2}, {"id", sent.body["msgId"]}, {"message", "已撤回"}}));
    // The chat recall is pushed to the message's recipient 10101.
    ASSERT_EQ(a.body["pushed"], Value::array({10101})) << a.raw;
    recalled(2, sent.body["msgId"]);
    parent.link->send(
        lc_test::Client::request(201, parent.user, Value::object({{"msgId", 0}, {"destType", 0}})));
    EXPECT_TRUE(lc_test::openPayload(parent.link->next()["data"], parent.user)["list"].empty());

    // A post: to the users named.
    a = parent.admin(
        "/admin/recall",
        Value::object({{"category", 3}, {"id", 77}, {"message", "已撤回"}, {"to", Value::array({10101})}}));
    // For category 3 the recipients come from "to" in the request, since the id 77 is not looked
    // up as a stored notice or message here.
    ASSERT_EQ(a.body["err"], Value(0)) << a.raw;
    recalled(3, Value(77));

    // Category 4 is refused as malformed (400), while category 2 with the unknown id 1 is refused
    // as a conflict (409).
    EXPECT_EQ(
        parent.admin("/admin/recall", Value::object({{"category", 4}, {"id", 1}, {"message", "x"}})).status,
        400);
    EXPECT_EQ(
        parent.admin("/admin/recall", Value::object({{"category", 2}, {"id", 1}, {"message", "x"}})).status,
        409);
}

TEST(StandinPushes, TheAdminMakesTheNextChatAnswersErrors) {
    Online teacher("13800000001", "teach001");
    ASSERT_TRUE(teacher.link);
    auto send = [&](const std::string& hash) {
        teacher.link->send(lc_test::Client::request(
            200, teacher.user,
            Value::object({{"destId", 10101}, {"destType", 0}, {"content", "你好"}, {"hash", hash}})));
        return teacher.link->next();
    };
    // Each round arms one fault for socket requests with code 200, and the next send must come
    // back as exactly that code and err with no data.
    for (int err : {1, 2, 3, 90, 99}) {
        SCOPED_TRACE(err);
        ASSERT_EQ(
            teacher.admin("/admin/fault", Value::object({{"socket", "error"}, {"code", 200}, {"err", err}}))
                .body["err"],
            Value(0));
        EXPECT_EQ(send("h" + std::to_string(err)), Value::object({{"code", 200}, {"err", err}}));
    }
    // None of the faulted sends stored a message.
    EXPECT_TRUE(teacher.s->service.store().query("SELECT id FROM messages")->empty()) << "nothing was sent";
    // With every armed fault used up, the sixth send is not faulted; in this test its err is -1.
    EXPECT_EQ(send("ok")["err"], Value(-1)) << "each fault answers once";
}

} // namespace
} // namespace standin::test

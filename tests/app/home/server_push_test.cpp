#include "common/records/NewAppDO.h"
#include "common/storage/DataPacker.h"
#include "common/widgets/Toast.h"
#include "tests/app/home/home_fixture.h"

#include <map>

namespace home_test {
namespace {

using school::NewMenuDO;

Value notice(const Value& id, const Value& category, const std::string& time, const Value& msg = Value()) {
    Value n = Value::object({{"id", id},
                             {"category", category},
                             {"icon", "icon-key"},
                             {"deleteAfterOpen", "0"},
                             {"operationType", 0},
                             {"time", time},
                             {"title", "标题-" + id.describe()},
                             {"subTitle", "副标题"},
                             {"relateType", 1},
                             {"relateId", 9}});
    n.set("msg", msg);
    return n;
}

std::vector<std::string> idsOf(const std::vector<NewMenuDO>& list) {
    std::vector<std::string> out;
    for (const auto& n : list)
        out.push_back(n.ID.describe());
    return out;
}

class ServerPushTest : public HomeFixture {
protected:
    // The pushes need no pull: the home loads as without a network.
    void SetUp() override {
        HomeFixture::SetUp();
        user->connection().networkStatus = 0;
        start();
    }

    void push(int code, const Value& data, const Value& err = Value(0)) { answer(code, err, data); }
};

TEST_F(ServerPushTest, NoticesOfEveryCategoryLandInNewMenuAndTheirListsMarkedUnread) {
    const Value student =
        Value::object({{"student", Value::object({{"uid", 3001}, {"xm", "小明"}, {"icon", "head-key"}})}});
    const Value app =
        Value::object({{"app", Value::object({{"appId", 7}, {"name", "作业"}, {"platform", "web"}})}});
    push(604, Value::array({notice(21, 1, "2016-05-01 08:00:00", student),
                            notice(22, 2, "2016-05-01 08:01:00", app),
                            notice(23, "2", "2016-05-01 08:02:00", nullptr),
                            notice(24, 3, "2016-05-01 08:03:00", Value::object({})),
                            notice("25", 4, "2016-05-01 08:04:00", Value::object({})),
                            notice(26, 5, "2016-05-01 08:05:00", Value::object({}))}));

    // Newest first in each list; a category outside 1 to 4 is stored but listed nowhere.
    EXPECT_EQ(idsOf(model().NewStudentMsgArr()), std::vector<std::string>{"21"});
    EXPECT_EQ(idsOf(model().NewAppsMsgArr()), (std::vector<std::string>{"23", "22"}));
    EXPECT_EQ(idsOf(model().NewSchoolMsgArr()), std::vector<std::string>{"24"});
    EXPECT_EQ(idsOf(model().NewDalrunMsgArr()), std::vector<std::string>{"25"});
    EXPECT_EQ(model().NewStudentMsgArr()[0].msg, student);
    EXPECT_EQ(model().NewAppsMsgArr()[0].msg, Value("")) << "a null payload is kept as \"\"";

    const auto stored = rows("SELECT * FROM NewMenu ORDER BY msgid");
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_EQ(stored[0]["title"], Value("标题-21"));
    EXPECT_EQ(stored[0]["relateId"], Value(9));
    EXPECT_EQ(school::DataPacker::dataUnpack(stored[0]["msg"].data()), student);
    for (const std::string id : {"21", "22", "23", "24", "25", "26"})
        EXPECT_EQ(user->unread().uRdHnt[id], Value(1)) << id;
    const auto marks = rows("SELECT msgid, account FROM UnreadPullMsg");
    EXPECT_EQ(marks.size(), 6u);
    for (const Value& mark : marks)
        EXPECT_EQ(mark["account"], Value(1));
    EXPECT_EQ(user->unread().unReadPullCount, 6u);
    EXPECT_TRUE(dotShown(0));
    // The alert's own minimum interval lets one of the five notices sound.
    EXPECT_EQ(media::SystemSound::requests().size(), 1u);

    // The same notices come back from the database, payload included.
    model().loadDataFromDB();
    EXPECT_EQ(idsOf(model().NewAppsMsgArr()), (std::vector<std::string>{"23", "22"}));
    EXPECT_EQ(idsOf(model().NewDalrunMsgArr()), std::vector<std::string>{"25"});
    EXPECT_EQ(model().NewStudentMsgArr().at(0).msg, student);
    EXPECT_EQ(model().NewAppsMsgArr().at(1).msg, app);
    EXPECT_FALSE(anyLogContains("标题")) << "notice texts stay out of the log";
}

TEST_F(ServerPushTest, ANoticeAlertsByItsCategorysSettingWithSoundOrVibration) {
    using Kind = media::SystemSound::Request::Kind;
    const struct {
        int category;
        const char *categorySetting, *s2, *s3;
        std::vector<Kind> played;
    } cases[] = {
        {2, "YES", "NO", "YES", {Kind::Vibration}},
        {2, "NO", "YES", "YES", {}},
        {4, "YES", "YES", "NO", {Kind::Sound}},
        {5, "YES", "YES", "YES", {}},
    };
    int id = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        user->settingDic = school::UserDatabase::defaultSettings();
        user->settingDic.set("s" + std::to_string(c.category + 3), c.categorySetting);
        user->settingDic.set("s2", c.s2);
        user->settingDic.set("s3", c.s3);
        media::SystemSound::clearRequests();
        push(604, Value::array({notice(++id, c.category, "2016-05-01 08:00:00")}));
        std::vector<Kind> played;
        for (const auto& r : media::SystemSound::requests())
            played.push_back(r.kind);
        EXPECT_EQ(played, c.played);
        loop.advance(core::seconds(2));
    }
}

TEST_F(ServerPushTest, PushesSucceedWithErrZeroOnly) {
    const struct {
        int err;
        const char* line; // nullptr: nothing is logged
    } errs[] = {{-1, nullptr},
                {1, "message--无权限"},
                {90, "message--数据包不合法"},
                {99, "message--服务端错误"},
                {7, nullptr}};
    for (int code : {604, 605, 606}) {
        for (const auto& e : errs) {
            SCOPED_TRACE(testing::Message() << code << " err " << e.err);
            logLines.clear();
            const Value data = code == 605 ? Value::array({Value::object({{"type", 1}})})
                                           : Value::array({notice(61, 2, "2016-05-01 08:00:00")});
            push(code, data, e.err);
            if (e.line) {
                EXPECT_TRUE(logged(e.line));
            }
            EXPECT_FALSE(anyLogContains("接收到的信息包")) << "the data was not read";
        }
    }
    EXPECT_TRUE(rows("SELECT msgid FROM NewMenu").empty());
    EXPECT_EQ(user->unread().unReadBlogCount, 0u);
    EXPECT_EQ(user->unread().uRdHnt.size(), 0u);

    // A push without data is an empty package.
    for (const auto& [code, line] :
         std::map<int, std::string>{{604, "604无效的空包"}, {605, "605无效的空包"}, {606, "606无效的空包"}}) {
        fake->receive(inboundEnvelope(Value::object({{"code", code}, {"err", 0}})));
        EXPECT_TRUE(logged(line)) << code;
    }
}

TEST_F(ServerPushTest, CircleNewsRaisesTheCountAndItsDotAndOutlivesARestart) {
    push(605, Value::array({Value::object({{"type", 1}}), Value::object({{"type", "1"}}),
                            Value::object({{"type", 2}})}));
    EXPECT_EQ(user->unread().unReadBlogCount, 2u);
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey("unReadBlogCount"), Value("2"));
    EXPECT_TRUE(dotShown(3));

    // News of other kinds count nowhere, but the default and the dot are written again.
    (void)foundation::UserDefaults::standard().setObject("unReadBlogCount", "stale");
    push(605, Value::array({Value::object({{"type", 2}})}));
    EXPECT_EQ(user->unread().unReadBlogCount, 2u);
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey("unReadBlogCount"), Value("2"));
    EXPECT_TRUE(dotShown(3));

    // A new process: a new session record, the defaults read again from their file.
    restartApp();
    start();
    EXPECT_TRUE(dotShown(3));
    push(605, Value::array({Value::object({{"type", 1}})}));
    EXPECT_EQ(user->unread().unReadBlogCount, 3u) << "the next news adds to the stored count";
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey("unReadBlogCount"), Value("3"));

    // The circle tab has cleared it: no dot at the next start.
    (void)foundation::UserDefaults::standard().setObject("unReadBlogCount", "0");
    start();
    EXPECT_FALSE(dotShown(3));
}

TEST_F(ServerPushTest, RecallsRemoveNoticesAndPostsClearTheirMarksAndShowTheirToasts) {
    push(604, Value::array({notice(11, 1, "2016-05-01 08:00:00"), notice(12, 2, "2016-05-01 08:01:00"),
                            notice(13, 2, "2016-05-01 08:02:00")}));
    // 13 has been opened; post 77 is in both circle tables; chat message 55 is stored.
    user->unread().uRdHnt.set("13", 0);
    exec("INSERT INTO NewSubMenu (msgid,category) VALUES (?,?)", {11, 1});
    exec("INSERT INTO Blog (postId,uid) VALUES (?,?)", {77, 2001});
    exec("INSERT INTO personalBlog (postId,uid) VALUES (?,?)", {77, 2001});
    exec("INSERT INTO Msg (msgid,uid,destId,destType) VALUES (?,?,?,?)", {55, 2001, kMe, 0});
    std::vector<foundation::Notification> circleChanges;
    foundation::NotificationCenter::defaultCenter().addObserver(
        observer, "updataDatasourceNotification",
        [&](const foundation::Notification& n) { circleChanges.push_back(n); });

    push(606, Value::array({Value::object({{"id", 11}, {"category", 1}, {"message", "通知已撤回"}}),
                            Value::object({{"id", 77}, {"category", 3}, {"message", "动态已撤回"}}),
                            Value::object({{"id", 55}, {"category", 2}, {"message", "消息已撤回"}}),
                            Value::object({{"id", 13}, {"category", 1}, {"message", "旧通知已撤回"}})}));

    EXPECT_EQ(rows("SELECT msgid FROM NewMenu"), std::vector<Value>{Value::object({{"msgid", 12}})});
    EXPECT_TRUE(rows("SELECT msgid FROM NewSubMenu").empty());
    EXPECT_TRUE(rows("SELECT postId FROM Blog").empty());
    EXPECT_TRUE(rows("SELECT postId FROM personalBlog").empty());
    EXPECT_EQ(rows("SELECT msgid FROM Msg").size(), 1u) << "a recalled chat message stays";

    EXPECT_EQ(user->unread().uRdHnt["11"], Value(0));
    EXPECT_EQ(user->unread().uRdHnt["12"], Value(1));
    EXPECT_EQ(user->unread().uRdHnt["13"], Value(0));
    EXPECT_EQ(user->unread().unReadPullCount, 1u);
    EXPECT_TRUE(dotShown(0));
    std::map<std::int64_t, std::int64_t> marks;
    for (const Value& row : rows("SELECT msgid, account FROM UnreadPullMsg"))
        marks[row["msgid"].integerValue()] = row["account"].integerValue();
    EXPECT_EQ(marks, (std::map<std::int64_t, std::int64_t>{{11, 0}, {12, 1}, {13, 0}, {55, 0}, {77, 0}}));

    // The lists come again from the database.
    EXPECT_TRUE(model().NewStudentMsgArr().empty());
    EXPECT_EQ(idsOf(model().NewAppsMsgArr()), std::vector<std::string>{"12"});

    ASSERT_EQ(circleChanges.size(), 1u);
    EXPECT_EQ(circleChanges[0].userInfo, Value::object({{"notiType", "delete"}, {"notiId", 77}}));
    EXPECT_EQ(circleChanges[0].sender, static_cast<const void*>(home.get()));

    const auto toasts = school::Toast::toastsOn(*window);
    std::vector<std::string> messages;
    for (const auto& t : toasts)
        messages.push_back(t->message());
    EXPECT_EQ(messages, (std::vector<std::string>{"通知已撤回", "动态已撤回", "消息已撤回", "旧通知已撤回"}));
    EXPECT_EQ(toasts[0]->center().y, window->bounds().height() / 2 - 30) << "at \"center\"";
    loop.advance(core::seconds(3.0 + 0.2 + 0.2 + 0.1));
    EXPECT_TRUE(school::Toast::toastsOn(*window).empty()) << "3 s on screen";

    // The last unread notice recalled: the dot goes.
    push(606, Value::array({Value::object({{"id", 12}, {"category", 1}, {"message", "撤回"}})}));
    EXPECT_EQ(user->unread().unReadPullCount, 0u);
    EXPECT_FALSE(dotShown(0));
}

TEST(NoticeRecordTest, FieldsAreTakenAsTheyComeWithNullAsEmptyText) {
    const NewMenuDO onlyNull = NewMenuDO::initWithDict(Value::object({{"id", nullptr}}));
    EXPECT_EQ(onlyNull.ID, Value(""));
    EXPECT_TRUE(onlyNull.category.isNothing());
    EXPECT_TRUE(onlyNull.msg.isNothing());

    const NewMenuDO full = NewMenuDO::initWithDict(notice("5", "2", "2016-05-01 08:00:00", nullptr));
    EXPECT_EQ(full.ID, Value("5"));
    EXPECT_EQ(full.category.intValue(), 2);
    EXPECT_EQ(full.msg, Value(""));
    EXPECT_EQ(full.relateType, Value(1));

    const auto app =
        school::NewAppDO::initWithDict(Value::object({{"appId", 7}, {"openUrl", "http://a/b?x=1"}}));
    EXPECT_EQ(app.ID, Value(7));
    EXPECT_TRUE(app.screens.isNothing());
    EXPECT_EQ(school::NewAppDO::initWithDict(Value::object({{"screens", nullptr}})).screens, Value(""));
}

} // namespace
} // namespace home_test

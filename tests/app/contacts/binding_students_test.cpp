// A parent's bound students: the list's loads and what each answer leaves, the pull, and the
// add row's road to the scan screen.

#include "binding_fixture.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "contacts/BindingStudentInfoViewController.h"
#include "contacts/BindingViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableViewCell.h"

namespace binding_test {
namespace {

// The path of the bound-student list request, answered and counted by the tests.
const char* const kStudentInfoPath = "/v2/get_stu_info";

class BindingStudentsTest : public BindingFixture {
protected:
    // Each call makes a new BindingViewController and opens it, which sends the list request right
    // away when online with a session.
    std::shared_ptr<BindingViewController> openList() {
        return open(std::make_shared<BindingViewController>());
    }
    // The texts of the rows, the add row last.
    std::vector<std::string> rows(BindingViewController& screen) {
        std::vector<std::string> out;
        auto& table = *screen.table();
        for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
            auto cell = table.cellForRowAtIndexPath({0, r});
            // Student rows are ContactsTableViewCell and are read by their name label; the add row
            // is a plain cell read through its text label, and a missing cell gives "?".
            if (auto student = std::dynamic_pointer_cast<ContactsTableViewCell>(cell))
                out.push_back(student->nameLabel->text());
            else
                out.push_back(cell ? cell->textLabel()->text() : "?");
        }
        return out;
    }
    // The table counts as placed only when it sits in the screen's own view with tag 1; the
    // failure cases leave it unplaced.
    bool placed(BindingViewController& screen) {
        return screen.table()->superview() == screen.view().get() && screen.table()->tag() == 1;
    }
};

// Student 202301010001 is given as a number and 202301020001 as a string; both show in order,
// followed by the add row.
TEST_F(BindingStudentsTest, TheFirstListPlacesTheTableAndTheNextReloadsIt) {
    answers[kStudentInfoPath] =
        studentList({student(202301010001, "刘小洋", "icon-1"), student("202301020001", "陈悦", "icon-2")});
    auto screen = openList();
    EXPECT_EQ(screen->title(), "绑定学生");
    // The request body holds the session id and nothing else.
    EXPECT_EQ(http->bodies(kStudentInfoPath), std::vector<Value>{Value::object({{"ssid", kSsid}})});
    ASSERT_TRUE(placed(*screen));
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"刘小洋", "陈悦", "添加帐号"}));
    EXPECT_EQ(user->identity().bindStuArray.size(), 2u);
    // The names and pictures serve the chat tab, the full name as the nickname too.
    EXPECT_EQ(readPlist(user->paths().UidXmInfoDicPath)["202301020001"], Value("陈悦"));
    EXPECT_EQ(readPlist(user->paths().UidNickInfoDicPath)["202301010001"], Value("刘小洋"));
    EXPECT_EQ(user->contacts().chatPersonIconDic["202301020001"], Value("icon-2"));

    // "reloadBindData" loads again into the same table.
    answers[kStudentInfoPath] = studentList({student(202301020001, "陈悦")});
    // The table is kept here to show that a reload reuses the same instance instead of making a
    // new one.
    const auto table = screen->table();
    // Posting "reloadBindData" sends a second request and redraws from its answer.
    foundation::NotificationCenter::defaultCenter().post("reloadBindData");
    settle();
    EXPECT_EQ(http->count(kStudentInfoPath), 2u);
    EXPECT_EQ(screen->table(), table);
    EXPECT_TRUE(placed(*screen));
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"陈悦", "添加帐号"}));
    EXPECT_TRUE(alertText().empty());
}

// Each case sets the network, the session and the answer, then checks the requests sent, whether
// the table is placed, how many students the session keeps and the alert.
TEST_F(BindingStudentsTest, WhatEachAnswerLeaves) {
    struct Case {
        const char* name;
        bool online;
        bool session;
        Value answer; // nothing: a transport failure
        std::size_t sent;
        bool placed;
        std::size_t students; // left in the session
        const char* alert;
    };
    // err 5 and an empty list both place the table with only the add row and empty the session;
    // err 1, err 0 without a list and a transport failure keep the earlier student and leave the
    // table unplaced; offline and no session send nothing.
    const std::vector<Case> cases{
        {"none bound (5): the add row alone", true, true, Value::object({{"err", 5}}), 1, true, 0, ""},
        {"an empty list", true, true, studentList({}), 1, true, 0, ""},
        {"another code", true, true, Value::object({{"err", 1}}), 1, false, 1, "|获取绑定学生列表失败"},
        {"a list missing", true, true, Value::object({{"err", 0}}), 1, false, 1, "|获取绑定学生列表失败"},
        {"a transport failure", true, true, Value(), 1, false, 1, "|请求失败，请重试"},
        {"offline", false, true, studentList({}), 0, false, 1, "|网络无法连接，无法完成本操作"},
        {"no session", true, false, studentList({}), 0, false, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http->clearRequests();
        // One student is seeded on each pass so each case shows whether the session's list was
        // replaced or kept.
        user->identity().bindStuArray = Value::array({student(202301010001, "刘小洋")});
        user->connection().networkStatus = c.online ? 2 : 0;
        // An empty ssid gives the no-session case, which sends nothing and shows no alert.
        user->setSsid(c.session ? kSsid : "");
        answers[kStudentInfoPath] = c.answer;
        auto screen = openList();
        EXPECT_EQ(http->count(kStudentInfoPath), c.sent);
        EXPECT_EQ(placed(*screen), c.placed);
        EXPECT_EQ(user->identity().bindStuArray.size(), c.students);
        EXPECT_EQ(alertText(), c.alert);
        if (c.placed) {
            EXPECT_EQ(rows(*screen), std::vector<std::string>{"添加帐号"});
        }
        // The alert and the pushed screen are cleared before the next case opens its list.
        dismissAlert();
        stack->popToRootViewController(false);
        settle();
    }
}

// The pull's request is held so the header's state can be checked after the request goes out and
// before any answer comes.
TEST_F(BindingStudentsTest, APullAsksTwoSecondsLaterAndEndsWithoutWaitingForTheAnswer) {
    answers[kStudentInfoPath] = studentList({student(202301010001, "刘小洋")});
    auto screen = openList();
    ASSERT_TRUE(placed(*screen));
    http->hold(kStudentInfoPath);
    ASSERT_TRUE(driver->pullDown(screen->table()));
    auto header = screen->table()->headerRefresh();
    ASSERT_TRUE(header && header->isRefreshing());
    // After 1.9 seconds only the opening request has been sent; by 2.1 seconds the pull's request
    // has gone.
    driver->advance(1.9);
    EXPECT_EQ(http->count(kStudentInfoPath), 1u);
    driver->advance(0.2);
    EXPECT_EQ(http->count(kStudentInfoPath), 2u);
    // The header stops as soon as the request is sent, while the answer is still held.
    EXPECT_FALSE(header->isRefreshing()) << "the pull ends right after sending";
    http->release();
    settle();

    // Offline, a pull sends nothing and says nothing.
    user->connection().networkStatus = 0;
    ASSERT_TRUE(driver->pullDown(screen->table()));
    driver->advance(2.5);
    EXPECT_EQ(http->count(kStudentInfoPath), 2u);
    EXPECT_FALSE(header->isRefreshing());
    EXPECT_TRUE(alertText().empty());
}

TEST_F(BindingStudentsTest, AStudentRowOpensItsDetail) {
    answers[kStudentInfoPath] = studentList({student(202301010001, "刘小洋"), student(202301020001, "陈悦")});
    auto screen = openList();
    // Row 1 holds the second student, so the detail must carry that record.
    ASSERT_TRUE(driver->tap(screen->table()->cellForRowAtIndexPath({0, 1})));
    settle();
    auto detail = std::dynamic_pointer_cast<BindingStudentInfoViewController>(stack->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->stuInfo()["xm"], Value("陈悦"));
}

// Denied and Restricted keep the list on top and show the camera alert; NotDetermined and
// Authorized open the scan screen in binding mode.
TEST_F(BindingStudentsTest, TheAddRowOpensTheScanScreenUnlessTheCameraIsRefused) {
    using Status = media::Camera::AuthorizationStatus;
    answers[kStudentInfoPath] = Value::object({{"err", 5}});
    const struct {
        Status status;
        bool scans;
    } cases[] = {{Status::Denied, false},
                 {Status::Restricted, false},
                 {Status::NotDetermined, true},
                 {Status::Authorized, true}};
    auto& screens = recordScreens();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        // regInfo is emptied on each pass, so the utype 1 and the "parent" id that the tap writes
        // are checked anew each time, also when the camera is refused.
        Util::getRegData()->regInfo = Value(foundation::Dictionary{});
        media::Camera::shared().setAuthorizationStatus(c.status);
        auto screen = openList();
        ASSERT_TRUE(driver->tap("'添加帐号'"));
        settle();
        EXPECT_EQ(regInfo()["utype"], Value(1));
        EXPECT_EQ(regInfo()["id"], Value("parent"));
        if (!c.scans) {
            EXPECT_TRUE(screens.calls().empty());
            EXPECT_EQ(stack->topViewController(), screen);
            EXPECT_EQ(alertText(), "无法使用相机|请在设备的\"设置-隐私-相机\"中允许访问相机。");
            dismissAlert();
        } else {
            ASSERT_EQ(screens.calls(), std::vector<std::string>{"scan(isBinding)"});
            EXPECT_EQ(screens.openings().back().nav.lock(), stack);
            EXPECT_EQ(screens.scanTip(), "将取景框对准二维码即可自动扫描");
            ASSERT_TRUE(screens.scanStyle());
            // The scan screen is asked for corner style 2 and a centre offset of 44 upward.
            EXPECT_EQ(screens.scanStyle()->cornerStyle, 2);
            EXPECT_EQ(screens.scanStyle()->centerUpOffset, 44);
            EXPECT_TRUE(alertText().empty());
        }
        // The recorded openings are cleared so each case sees only its own.
        screens.clear();
        stack->popToRootViewController(false);
        settle();
    }
}

} // namespace
} // namespace binding_test

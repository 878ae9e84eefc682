// A bound student's detail: the person record filling it, the guardians' row, and the release
// that goes out at the first tap.

#include "binding_fixture.h"
#include "contacts/BindingStateViewController.h"
#include "contacts/BindingStudentInfoViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

namespace binding_test {
namespace {

// Path of the person-record request that fills the detail.
const char* const kPerson = "/v2/GetWantUser";
// Path of the release request.
const char* const kRelease = "/v2/removebind";

// A successful person record for the fixture's student. Only the gender field xbm varies, given as
// a number or as text.
Value person(Value xbm) {
    return Value::object(
        {{"err", 0},
         {"data",
          Value::object(
              {{"uid", 202301020001},
               {"utype", 4},
               {"info", Value::object(
                            {{"icon", "icon-s"},
                             {"xm", "陈悦"},
                             {"xbm", std::move(xbm)},
                             {"xs", Value::object({{"xx", Value::object({{"xxmc", "实验小学"}})},
                                                   {"bj", Value::object({{"bjmc", "三年级一班"}})}})}})}})}});
}

class BindingDetailTest : public BindingFixture {
protected:
    BindingDetailTest() { recordNotifications({"reloadBindData", "needRefreshGroupList"}); }
    // Seeds the screen with the fixture's student record under the given uid and pushes it as the
    // opener does. The person request goes out on opening.
    std::shared_ptr<BindingStudentInfoViewController> openDetail(Value uid = Value(202301020001)) {
        auto screen = std::make_shared<BindingStudentInfoViewController>();
        screen->setStuInfo(student(std::move(uid), "陈悦"));
        return open(screen);
    }
    // Reads the first three rows as "title/detail", with "?" for a row that has no cell.
    std::vector<std::string> details(BindingStudentInfoViewController& screen) {
        std::vector<std::string> out;
        for (int r = 0; r < 3; ++r) {
            auto cell = screen.table()->cellForRowAtIndexPath({0, r});
            out.push_back(cell ? cell->textLabel()->text() + "/" + cell->detailTextLabel()->text() : "?");
        }
        return out;
    }
    // Lays out the table first, so the icon is read after layout. Returns "" when there is no icon
    // or no image.
    std::string genderIcon(BindingStudentInfoViewController& screen) {
        screen.table()->layoutIfNeeded();
        auto icon = screen.genderIcon();
        return icon && icon->image() ? icon->image()->name() : "";
    }
};

TEST_F(BindingDetailTest, EmptyUntilThePersonRecordComesThenFilled) {
    answers[kPerson] = person(2);
    // Holding the answer shows the screen before the record comes: empty details and the man icon
    // by default.
    http->hold(kPerson);
    auto screen = openDetail();
    EXPECT_EQ(screen->title(), "学生详情");
    EXPECT_EQ(http->bodies(kPerson),
              std::vector<Value>{
                  Value::object({{"ssid", kSsid}, {"data", Value::object({{"uid", 202301020001}})}})});
    EXPECT_EQ(details(*screen), (std::vector<std::string>{"学校/", "班级/", "真实姓名/"}));
    EXPECT_EQ(genderIcon(*screen), BindingStudentInfoViewController::kManIcon);
    // The name shown here comes from the student record given at opening.
    EXPECT_TRUE(driver->exists("'陈悦'"));

    // The guardians' screen gets the name the record has given so far: none.
    ASSERT_TRUE(driver->tap("'绑定情况'"));
    settle();
    auto guardians = std::dynamic_pointer_cast<BindingStateViewController>(stack->topViewController());
    ASSERT_TRUE(guardians);
    // The guardians' screen takes the full name from the person record, still empty while it is
    // held, and takes the uid from the student record.
    EXPECT_EQ(guardians->stuName(), "");
    EXPECT_EQ(guardians->stuID(), Value(202301020001));
    stack->popViewController(false);
    settle();

    // Releasing the held answer fills the three rows and switches to the woman icon for xbm 2.
    http->release();
    settle();
    EXPECT_EQ(details(*screen),
              (std::vector<std::string>{"学校/实验小学", "班级/三年级一班", "真实姓名/陈悦"}));
    EXPECT_EQ(genderIcon(*screen), BindingStudentInfoViewController::kWomanIcon);
}

TEST_F(BindingDetailTest, TheGenderIconAndAFailedRecord) {
    // xbm 1 gives the man icon and "2" as text gives the woman one. An err answer or a transport
    // failure keeps the man icon and leaves the full name empty, with no alert.
    const struct {
        Value answer;
        const char* icon;
        const char* name;
    } cases[] = {{person(1), BindingStudentInfoViewController::kManIcon, "陈悦"},
                 {person("2"), BindingStudentInfoViewController::kWomanIcon, "陈悦"},
                 {Value::object({{"err", 2}}), BindingStudentInfoViewController::kManIcon, ""},
                 {Value(), BindingStudentInfoViewController::kManIcon, ""}};
    for (const auto& c : cases) {
        answers[kPerson] = c.answer;
        auto screen = openDetail();
        EXPECT_EQ(genderIcon(*screen), c.icon);
        EXPECT_EQ(screen->fullName(), c.name);
        EXPECT_TRUE(alertText().empty());
        stack->popToRootViewController(false);
        settle();
    }
}

TEST_F(BindingDetailTest, TheReleaseGoesAtOnceAndItsSuccessReloadsTheListsAndLeaves) {
    answers[kPerson] = person(2);
    answers[kRelease] = Value::object({{"state", 0}});
    auto screen = openDetail();
    std::vector<bool> shownAtPost;
    foundation::NotificationCenter::defaultCenter().addObserver(
        observerToken, "reloadBindData", [&](const foundation::Notification&) {
            shownAtPost.push_back(stack->topViewController() == screen);
        });
    // The release goes out on the tap itself, before any settle, with the session id and the uid.
    ASSERT_TRUE(driver->tap("'解除绑定'"));
    EXPECT_EQ(http->bodies(kRelease),
              std::vector<Value>{Value::object({{"ssid", kSsid}, {"uid", 202301020001}})});
    EXPECT_TRUE(alertText().empty()) << "nobody is asked first";
    settle();
    // Success posts both reloads while the detail is still on top, then returns to the root and
    // shows a toast.
    EXPECT_EQ(posted, (std::vector<std::string>{"reloadBindData", "needRefreshGroupList"}));
    EXPECT_EQ(shownAtPost, std::vector<bool>{true});
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_EQ(toasts(), std::vector<std::string>{"解除绑定成功"});
}

TEST_F(BindingDetailTest, WhatAReleaseThatIsNotDoneLeaves) {
    answers[kPerson] = person(2);
    const struct {
        const char* name;
        bool online;
        Value answer;
        std::size_t sent;
        const char* alert;
        std::vector<std::string> toasts;
    } cases[] = {
        {"not bound (5)", true, Value::object({{"state", 5}}), 1, "", {}},
        {"another state", true, Value::object({{"state", 7}}), 1, "", {"获取绑定学生列表失败"}},
        {"a transport failure", true, Value(), 1, "", {}},
        {"offline", false, Value::object({{"state", 0}}), 0, "无法连接到服务器，请稍后再试|", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http->clearRequests();
        // The app is online while the screen opens, so the person record loads; then the case's
        // status decides what the release does.
        user->connection().networkStatus = 2;
        auto screen = openDetail();
        user->connection().networkStatus = c.online ? 2 : 0;
        answers[kRelease] = c.answer;
        screen->releaseBind();
        settle();
        EXPECT_EQ(http->count(kRelease), c.sent);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_EQ(stack->topViewController(), screen);
        EXPECT_TRUE(posted.empty());
        dismissAlert();
        // Two seconds pass on the manual clock before the stack is reset for the next case.
        driver->advance(2);
        stack->popToRootViewController(false);
        settle();
    }
}

TEST_F(BindingDetailTest, AnIdAsTextOrNumberGoesAsANumber) {
    answers[kPerson] = person(1);
    answers[kRelease] = Value::object({{"state", 5}});
    // A uid given as text or as a number goes out as the number 1234 in both the person request
    // and the release.
    for (const Value& uid : {Value("1234"), Value(1234)}) {
        http->clearRequests();
        auto screen = openDetail(uid);
        screen->releaseBind();
        settle();
        EXPECT_EQ(http->bodies(kPerson).back()["data"]["uid"], Value(1234));
        EXPECT_EQ(http->bodies(kRelease).back()["uid"], Value(1234));
        stack->popToRootViewController(false);
        settle();
    }
}

} // namespace
} // namespace binding_test

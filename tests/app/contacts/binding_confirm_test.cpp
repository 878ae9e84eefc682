// The confirm screen of a binding: the student shown, the relation (picker or typed) and its
// checks, the shift on short screens, and what "/addbind" answers lead to.

#include "apps/VQSScanViewController.h"
#include "binding_fixture.h"
#include "contacts/BindingViewController.h"
#include "contacts/BingNewStuViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

namespace binding_test {
namespace {

// Path of the binding request whose answers, bodies and counts the tests check.
const char* const kBind = "/v2/addbind";

class BindingConfirmTest : public BindingFixture {
protected:
    // Every confirm screen starts from these answers: the student list fails with err 5, and
    // bindinfo (state 0) gives the student the screen shows. Its xbm "2" shows as 女. The three
    // names recorded are the ones a successful binding posts, in that order.
    BindingConfirmTest() {
        answers["/v2/get_stu_info"] = Value::object({{"err", 5}});
        answers["/v2/bindinfo"] =
            Value::object({{"state", 0},
                           {"info", Value::object({{"type", 1},
                                                   {"data", Value::object({{"xm", "陈悦"},
                                                                           {"xbm", "2"},
                                                                           {"xxmc", "实验小学"},
                                                                           {"bjmc", "三年级一班"},
                                                                           {"ryh", "202301020001"}})}})}});
        recordNotifications({"reloadBindData", "removeOriginControls", "needRefreshGroupList"});
    }
    // The whole road: the bound students, the add row, a scanned parent's code.
    std::shared_ptr<BingNewStuViewController> openConfirm(const char* text = "1:3Z7CTYTPJ738") {
        // Pops to the root first, so a test can open the road again. Returns null when the tap on
        // 添加帐号 brings no scan screen, or when no confirm screen ends on top.
        stack->popToRootViewController(false);
        settle();
        list = open(std::make_shared<BindingViewController>());
        EXPECT_TRUE(driver->tap("'添加帐号'"));
        settle();
        auto scan = std::dynamic_pointer_cast<VQSScanViewController>(stack->topViewController());
        EXPECT_TRUE(scan);
        if (!scan) return nullptr;
        // The part of the scan text after "1:" is the code the binding later sends.
        scan->showNextVCWithScanResult(text);
        settle();
        return std::dynamic_pointer_cast<BingNewStuViewController>(stack->topViewController());
    }
    // Kept so the success test can check that the stack ends on this same list screen.
    std::shared_ptr<BindingViewController> list;
};

TEST_F(BindingConfirmTest, TheStudentOfTheCodeShows) {
    auto screen = openConfirm();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "学生信息");
    EXPECT_EQ(screen->nameLab->text(), "陈悦");
    EXPECT_EQ(screen->sexLab->text(), "女");
    EXPECT_EQ(screen->schoolLab->text(), "实验小学");
    EXPECT_EQ(screen->classLab->text(), "三年级一班");
    EXPECT_EQ(screen->stuNumLab->text(), "202301020001");
    // A log line starting with "DDDD: " is expected by the time the student shows.
    EXPECT_TRUE(anyLogContains("DDDD: "));
    EXPECT_TRUE(driver->exists("'绑定'"));
}

TEST_F(BindingConfirmTest, RelationsAreCheckedBeforeAnythingIsSent) {
    auto screen = openConfirm();
    ASSERT_TRUE(screen);
    // State 3 is neither success nor already bound, so an accepted relation is sent and the screen
    // stays for the next case.
    answers[kBind] = Value::object({{"state", 3}});
    const struct {
        const char* relation;
        const char* alert; // "" when it is sent
    } cases[] = {
        {"", "|请选择关系"},
        {"爸爸", ""},
        {"Dad", ""},
        {"干爹", ""},
        {"爸爸1", "|\"关系\"存在非法字符，请重新输入"},
        {"爸 爸", "|\"关系\"存在非法字符，请重新输入"},
        {"dad!", "|\"关系\"存在非法字符，请重新输入"},
    };
    // By these cases a relation passes when it is made only of Chinese or Latin letters. A digit,
    // a space or punctuation gives the illegal-character alert, and an empty field asks for a
    // choice. The alerts have an empty title, hence the leading "|".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relation);
        // Cleared each time so bodies() holds only this tap's request.
        http->clearRequests();
        screen->relationTF->setText(c.relation);
        ASSERT_TRUE(driver->tap(screen->bindButton));
        settle();
        EXPECT_EQ(alertText(), c.alert);
        // A failed check sends nothing, and its alert is dismissed before the next tap.
        if (*c.alert) {
            EXPECT_EQ(http->count(kBind), 0u);
            dismissAlert();
        } else {
            EXPECT_EQ(http->bodies(kBind),
                      std::vector<Value>{Value::object(
                          {{"ssid", kSsid}, {"qcode", "3Z7CTYTPJ738"}, {"relation", c.relation}})});
        }
        EXPECT_EQ(stack->topViewController(), screen) << "another state leaves the screen as it is";
    }

    // Without a network (or a session) nothing is sent either.
    http->clearRequests();
    // Status 0 counts as offline: nextPage shows the connection alert as a title with an empty
    // message and sends nothing.
    user->connection().networkStatus = 0;
    screen->relationTF->setText("爸爸");
    screen->nextPage();
    EXPECT_EQ(alertText(), "无法连接到服务器，请稍后再试|");
    EXPECT_EQ(http->count(kBind), 0u);
}

TEST_F(BindingConfirmTest, ThePickerFillsAnEmptyFieldAndItsChoiceWinsAtDone) {
    auto screen = openConfirm();
    ASSERT_TRUE(screen);
    // This first tap both opens the picker and fills the empty field with row 0.
    ASSERT_TRUE(driver->tap(screen->firstRelationBtn));
    EXPECT_TRUE(screen->firstRelationBtn->isHidden()) << "from now on the field takes typing";
    settle();
    EXPECT_EQ(screen->supPickerView->superview(), screen->view().get());
    EXPECT_EQ(screen->relationTF->text(), "爸爸");
    // Ten relation words in one component, each row 35 high.
    EXPECT_EQ(screen->myPickerView->rowHeight(), 35);
    EXPECT_EQ(screen->myPickerView->numberOfRowsInComponent(0), 10);
    // "完成" without a move keeps the first word.
    ASSERT_TRUE(driver->tap("'完成'"));
    settle();
    EXPECT_EQ(screen->relationTF->text(), "爸爸");
    EXPECT_FALSE(screen->supPickerView->superview());
    EXPECT_FALSE(screen->maskView->superview());

    // A word picked replaces whatever is typed afterwards, each time "完成" is tapped.
    ASSERT_TRUE(driver->tap(screen->relationBtn));
    settle();
    // Tapping row 2 writes 爷爷 to the field at once and remembers it as the selected relation.
    ASSERT_TRUE(driver->tap(screen->myPickerView->viewForRow(2, 0)));
    EXPECT_EQ(screen->relationTF->text(), "爷爷");
    EXPECT_EQ(screen->selectedRelation(), "爷爷");
    ASSERT_TRUE(driver->tap("'完成'"));
    settle();
    ASSERT_TRUE(driver->tap(screen->relationTF));
    driver->type("干爹");
    // Typing appends to the picked word. Reopening the picker leaves typed text alone, but 完成
    // writes the remembered selection over it.
    EXPECT_EQ(screen->relationTF->text(), "爷爷干爹");
    ASSERT_TRUE(driver->tap(screen->relationBtn));
    settle();
    EXPECT_EQ(screen->relationTF->text(), "爷爷干爹") << "a field with text keeps it";
    ASSERT_TRUE(driver->tap("'完成'"));
    settle();
    EXPECT_EQ(screen->relationTF->text(), "爷爷");

    // A tap on the mask closes the picker too.
    ASSERT_TRUE(driver->tap(screen->relationBtn));
    settle();
    // A point outside the picker lands on the mask, which closes the picker just as 完成 does.
    driver->tapAt({10, 100});
    settle();
    EXPECT_FALSE(screen->supPickerView->superview());
}

TEST_F(BindingConfirmTest, ShortScreensMoveTheDetailsUpWhileThePickerOrTheKeyboardIsOpen) {
    // On a 568-high screen the details move up 100 points; on 667 they don't move. The picker
    // moves backgroundView, the keyboard moves the whole view, and each goes back to identity when
    // closed.
    for (const auto& [size, shift] :
         {std::pair{ui::Size{320, 568}, -100.0}, std::pair{ui::Size{375, 667}, 0.0}}) {
        SCOPED_TRACE(size.height);
        ui::Screen::main().setSize(size);
        window->setFrame({0, 0, size.width, size.height});
        auto screen = openConfirm();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(driver->tap(screen->firstRelationBtn));
        settle();
        EXPECT_EQ(screen->backgroundView->transform().translateY, shift);
        // The picker rests on the bottom edge of the view at either height.
        EXPECT_EQ(screen->supPickerView->frame().maxY(), screen->view()->bounds().height());
        ASSERT_TRUE(driver->tap("'完成'"));
        settle();
        EXPECT_TRUE(screen->backgroundView->transform().isIdentity());

        ASSERT_TRUE(driver->tap(screen->relationTF));
        settle();
        EXPECT_EQ(screen->view()->transform().translateY, shift);
        screen->relationTF->resignFirstResponder();
        settle();
        EXPECT_TRUE(screen->view()->transform().isIdentity());
    }
}

TEST_F(BindingConfirmTest, ABindingReloadsTheListReturnsToItAndRefreshesTheTabBarAndTheGroups) {
    auto screen = openConfirm();
    ASSERT_TRUE(screen);
    // State 0 is the success answer.
    answers[kBind] = Value::object({{"state", 0}});
    std::vector<std::string> topAtPost;
    // Records which screen is on top at the moment reloadBindData is posted.
    foundation::NotificationCenter::defaultCenter().addObserver(
        observerToken, "reloadBindData", [&](const foundation::Notification&) {
            topAtPost.push_back(stack->topViewController() == screen ? "confirm" : "other");
        });
    screen->relationTF->setText("妈妈");
    ASSERT_TRUE(driver->tap(screen->bindButton));
    settle();
    EXPECT_EQ(posted,
              (std::vector<std::string>{"reloadBindData", "removeOriginControls", "needRefreshGroupList"}));
    EXPECT_EQ(topAtPost, std::vector<std::string>{"confirm"}) << "the reload is asked before the return";
    // The stack ends as the root plus the same list the road opened, with the scan and confirm
    // screens gone.
    EXPECT_EQ(stack->viewControllers(),
              (std::vector<std::shared_ptr<ui::ViewController>>{stack->viewControllers().front(), list}));
    EXPECT_EQ(toasts(), std::vector<std::string>{"绑定成功"});
    // Exactly two get_stu_info requests go out over the whole road.
    EXPECT_EQ(http->count("/v2/get_stu_info"), 2u);
}

TEST_F(BindingConfirmTest, AlreadyBoundAnotherStateOrAFailureKeepTheScreen) {
    // State 34 is the only case with an alert; state 10 and a transport failure end silently.
    const struct {
        Value answer;
        const char* alert;
    } cases[] = {{Value::object({{"state", 34}}), "|绑定关系已存在"},
                 {Value::object({{"state", 10}}), ""},
                 {Value(), ""}};
    auto screen = openConfirm();
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        answers[kBind] = c.answer;
        screen->relationTF->setText("妈妈");
        screen->nextPage();
        settle();
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(stack->topViewController(), screen);
        EXPECT_TRUE(posted.empty());
        EXPECT_TRUE(toasts().empty());
        // dismissAlert does nothing when no alert shows, so the silent cases need no special step.
        dismissAlert();
    }
}

TEST_F(BindingConfirmTest, TheCodeSentIsTheOneThatFoundTheStudent) {
    auto screen = openConfirm("1:3Z7CTYTPJ738");
    ASSERT_TRUE(screen);
    // The screen keeps the code from its own scan.
    EXPECT_EQ(screen->qcode(), "3Z7CTYTPJ738");
    // Another road writes the shared pad meanwhile.
    Util::getRegData()->regInfo.set("qcode", "OTHER-CODE");
    answers[kBind] = Value::object({{"state", 34}});
    screen->relationTF->setText("妈妈");
    screen->nextPage();
    settle();
    // The body carries the screen's own code, not the value just written to the shared
    // registration data.
    EXPECT_EQ(http->bodies(kBind).back()["qcode"], Value("3Z7CTYTPJ738"));
    dismissAlert();

    // Back goes to the scan screen, still on the stack.
    stack->popViewController(false);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<VQSScanViewController>(stack->topViewController()));
}

} // namespace
} // namespace binding_test

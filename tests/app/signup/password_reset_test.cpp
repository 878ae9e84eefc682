// The password reset on the manual clock: the two forms of the first step (their SMS answers
// and checks), "下一步" and "提交" pressed twice, and "/find" with its answers up to the root.

#include "common/requests/FindRequest.h"
#include "common/widgets/SmsCodeCountdown.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "signup/ChangePwdViewController.h"
#include "signup/RPTPwdViewController.h"
#include "tests/app/signup/signup_fixture.h"

namespace me_test {
namespace {

// The fake server is told to answer these paths through answer(), and their recorded bodies are
// read back through http->bodies() and http->count(). The code path is the same string as kSms in
// the sign-up tests.
constexpr const char* kResetSms = "/v2/sms";
constexpr const char* kFind = "/v2/find";

// Each helper presses a button and then advances the manual clock by that screen's own delay
// constant. Whatever the tap schedules for after that delay has run by the time the caller looks
// at alerts or the stack.
class ResetTest : public SignUpTest {
protected:
    // The first step as "openUI" opens it: the pad's "utype", then the form for it.
    std::shared_ptr<RPTPwdViewController> openReset(int utype) {
        // The user type goes into the pad before the push, so the screen finds it there when it
        // loads during settle().
        pad().set("utype", utype);
        std::shared_ptr<RPTPwdViewController> screen;
        // Only utype 4 builds the students' subclass. Every other value, including the 2 and 3
        // used in NextChecksEachFormInItsOrder, builds the parents' form.
        if (utype == 4)
            screen = std::make_shared<RStuPwdViewController>();
        else
            screen = std::make_shared<RPTPwdViewController>();
        // The push has no animation and is followed by a settle, so the returned screen is already
        // on top and laid out.
        nav->pushViewController(screen, false);
        driver->settle();
        return screen;
    }
    void next() {
        // Under ASSERT_TRUE, a missing button ends only this helper, so callers still run on.
        // GoogleTest records the failure all the same.
        ASSERT_TRUE(driver->tap("'下一步'"));
        driver->advance(RPTPwdViewController::kNextDelay);
    }
    void submit() {
        ASSERT_TRUE(driver->tap("'提交'"));
        driver->advance(ChangePwdViewController::kSubmitDelay);
    }
};

// alertText() joins an alert's title and message with "|", as the two-part confirmation text in
// the phone step shows. A leading "|" therefore means an alert with no title.
TEST_F(ResetTest, TheTwinsAnswerTheCodeRequestInTheirOwnWords) {
    // The parents' form gives its own words only for states 2 and 7. The students' form also names
    // states 15, 8, 10 and 16. An unknown state (99) and a failed request (the empty optional)
    // fall back to this text on both forms.
    const char* failed = "|操作失败，请重试";
    const struct {
        std::optional<std::string> answer;
        const char* parents;
        const char* students;
    } cases[] = {
        {R"({"state":2})", "|该手机号未注册过帐号", "|该手机号未注册过帐号"},
        {R"({"state":7})", "|手机号码未与该学生帐号绑定", "|手机号码未与该学生帐号绑定"},
        {R"({"state":15})", failed, "|手机号码未与该学生帐号绑定"},
        {R"({"state":8})", failed, "|短信验证码发送失败，请重试"},
        {R"({"state":10})", failed, "|帐号不存在"},
        {R"({"state":16})", failed, "|短信发送失败"},
        {R"({"state":99})", failed, failed},
        {std::nullopt, failed, failed},
    };
    // Each form is opened on a bare stack; the popToRootViewController at the end of the loop body
    // clears the previous one.
    for (const int utype : {1, 4}) {
        auto screen = openReset(utype);
        EXPECT_EQ(screen->title(), "找回密码");
        // The code button stays disabled until a number is typed. For the students' form, the
        // account is entered empty first to show that an empty account does not hold the button
        // back.
        EXPECT_FALSE(screen->smsCodeBtn()->isEnabled());
        if (utype == 4) enter(screen->accountTF(), "");
        enter(screen->phoneNumTF(), "13900000001");
        EXPECT_TRUE(screen->smsCodeBtn()->isEnabled());
        for (const auto& c : cases) {
            // The trace reads, for example, "4 failure" for the students' form with a failed
            // request.
            SCOPED_TRACE(std::to_string(utype) + " " + c.answer.value_or("failure"));
            // The requests are cleared so that bodies() holds only this tap's request. The
            // expected one-element vector would fail on a second send.
            http->clearRequests();
            answer(kResetSms, c.answer);
            ASSERT_TRUE(driver->tap(screen->smsCodeBtn()));
            driver->settle();
            // The students' form sends the account field unchecked, even empty.
            EXPECT_EQ(http->bodies(kResetSms),
                      std::vector<Value>{Value::object({{"type", 2},
                                                        {"sjhm", "13900000001"},
                                                        {"account", utype == 4 ? "" : "13900000001"},
                                                        {"utype", utype}})});
            EXPECT_EQ(alertText(), utype == 4 ? c.students : c.parents);
            dismissAlert();
            // The countdown starts whatever the answer. Advancing 60 s runs it out, so the code
            // button can be tapped again in the next case.
            EXPECT_TRUE(screen->countdown()->isPressed());
            driver->advance(60);
        }
        // Only state 0 gives a toast instead of an alert.
        answer(kResetSms, R"({"state":0})");
        ASSERT_TRUE(driver->tap(screen->smsCodeBtn()));
        driver->settle();
        // The parents' toast stands on the key window, the students' on the screen.
        auto shown = Toast::toastsOn(utype == 4 ? *screen->view() : *window);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->message(), "短信验证码发送成功");
        // The countdown and the toast get time to finish before the screen is popped for the other
        // form.
        driver->advance(60);
        nav->popToRootViewController(false);
        driver->settle();
    }
}

TEST_F(ResetTest, NextChecksEachFormInItsOrder) {
    // The expected alerts show the order of the checks. On the parents' form the phone is checked
    // before the code. On the students' form the account comes first, then the code, then the
    // phone: the 21-digit account with a 10-digit phone and a 3-digit code stops at the code.
    // Utype 2 goes on with an empty account, while utype 3 stops at the account-name alert.
    const struct {
        int utype;
        const char* account;
        const char* phone;
        const char* code;
        const char* alert; // "" goes on
    } cases[] = {
        {1, "", "1390000000", "1234", "|请输入有效的手机号码"},
        {1, "", "13900000001", "123", "|请输入有效的短信验证码"},
        {2, "", "13900000001", "1234", ""},
        {3, "", "13900000001", "1234", "|请输入有效的帐号名称"},
        {4, "2023010100", "13900000001", "1234", "|请输入有效的学籍号"},
        {4, "202301010011223344556", "1390000000", "123", "|请输入有效的短信验证码"},
        {4, "20230101001", "1390000000", "1234", "|请输入有效的手机号码"},
        {4, "20230101001", "13900000001", "1234", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.utype) + " " + c.account + " " + c.phone + " " + c.code);
        auto screen = openReset(c.utype);
        // accountTF() can be null, so the account is set only where the form has the field. The
        // text is set directly rather than typed, so no typing events run.
        if (screen->accountTF()) screen->accountTF()->setText(c.account);
        screen->phoneNumTF()->setText(c.phone);
        screen->authcodeTF()->setText(c.code);
        next();
        EXPECT_EQ(alertText(), c.alert);
        if (*c.alert) {
            dismissAlert();
            // The check itself does not depend on these two expectations.
            EXPECT_TRUE(screen->isNext()) << "a dismissed alert lets the user try again";
            EXPECT_EQ(nav->topViewController(), screen);
        } else {
            ASSERT_TRUE(top<ChangePwdViewController>());
            // "RUtype" is expected as the string "1" on both forms.
            EXPECT_EQ(pad()["RUtype"], Value("1"));
            // "Raccount" is the typed account for students and the phone number for the other user
            // types, and the next screen's label shows the same value.
            EXPECT_EQ(pad()["Raccount"], Value(c.utype == 4 ? c.account : c.phone));
            EXPECT_EQ(pad()["Rphone"], Value(c.phone));
            EXPECT_EQ(pad()["Rcode"], Value(c.code));
            EXPECT_EQ(top<ChangePwdViewController>()->accountLb()->text(),
                      c.utype == 4 ? c.account : c.phone);
        }
        // Popping to the root lets each case's openReset start from the same stack.
        nav->popToRootViewController(false);
        driver->settle();
    }
}

// The second tap at 0.3 s comes before kNextDelay has passed since the first.
TEST_F(ResetTest, NextTwiceGoesOnOnceAndComingBackEmptiesTheCode) {
    auto screen = openReset(1);
    screen->phoneNumTF()->setText("13900000001");
    screen->authcodeTF()->setText("1234");
    ASSERT_TRUE(driver->tap("'下一步'"));
    driver->advance(0.3);
    ASSERT_TRUE(driver->tap("'下一步'"));
    driver->advance(RPTPwdViewController::kNextDelay);
    driver->settle();
    // The three controllers are the root, the first step and one new-password step. A second move
    // would make four.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    nav->popViewController(false);
    driver->settle();
    EXPECT_EQ(nav->topViewController(), screen);
    // Coming back clears only the code: the phone number stays and the Next button is usable
    // again.
    EXPECT_EQ(screen->authcodeTF()->text(), "");
    EXPECT_EQ(screen->phoneNumTF()->text(), "13900000001");
    EXPECT_TRUE(screen->isNext());

    // Without a network: the alert, nothing more.
    user->connection().networkStatus = 0;
    screen->authcodeTF()->setText("1234");
    next();
    EXPECT_EQ(alertText(), "|网络无法连接，无法完成本操作");
    dismissAlert();
    EXPECT_EQ(nav->topViewController(), screen);
}

// The pad is written as the first step leaves it, on top of what the scan left. "account" and
// "Raccount" differ, so the expectations can tell which one the screen uses.
class NewPasswordStep : public ResetTest {
protected:
    void SetUp() override {
        ResetTest::SetUp();
        // Assigning the whole pad replaces anything SetUp left in it. The label and the request
        // both use "Raccount" (202301010001), not the scanned "account" (202404010001).
        pad() = Value::object({{"utype", 4},
                               {"qcode", "QCODE12345"},
                               {"account", "202404010001"},
                               {"Raccount", "202301010001"},
                               {"Rphone", "13900000001"},
                               {"Rcode", "482913"}});
        screen = push<ChangePwdViewController>();
    }
    // Both fields are set directly, so each case replaces the previous case's text.
    void type(const std::string& password, const std::string& again) {
        screen->changePwdTF()->setText(password);
        screen->confirmPwdTF()->setText(again);
    }
    std::shared_ptr<ChangePwdViewController> screen;
};

// The cases show the order of the checks. An empty password or an empty repeat gives the empty
// alert first. Lengths 5 and 17 give the length alert even when the repeat does not match, so
// length is checked before matching. Matching comes last.
TEST_F(NewPasswordStep, ChecksComeBeforeTheRequestInOrder) {
    EXPECT_EQ(screen->title(), "修改密码");
    EXPECT_EQ(screen->accountLb()->text(), "202301010001");
    const struct {
        const char* password;
        const char* again;
        const char* alert;
    } cases[] = {
        {"", "", "|密码不能为空"},
        {"secret12", "", "|密码不能为空"},
        {"12345", "12345", "|密码长度为6～16位"},
        {"12345678901234567", "x", "|密码长度为6～16位"},
        {"secret12", "secret13", "|两次密码输入不一致"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        type(c.password, c.again);
        submit();
        EXPECT_EQ(alertText(), c.alert);
        dismissAlert();
        EXPECT_TRUE(screen->isPressed());
    }
    // No case reaches the request, so the path was never asked.
    EXPECT_EQ(http->count(kFind), 0u);
}

// Two taps 0.3 s apart should produce one request per case. The password goes out as the MD5 hex
// digest, and the SMS code is taken from the pad's "Rcode".
TEST_F(NewPasswordStep, SubmitTwiceSendsOnceAndEveryAnswerSpeaks) {
    const struct {
        std::optional<std::string> answer;
        const char* alert;
    } cases[] = {
        {R"({"state":2})", "|该手机号未注册过帐号"},
        {R"({"state":6})", "|短信验证码无效，请返回重试"},
        {R"({"state":7})", "|手机号码未与该学生帐号绑定"},
        {R"({"state":10})", "|帐号不存在"},
        {R"({"state":17})", "|手机号未注册"},
        {R"({"state":99})", "|验证码错误"},
        {std::nullopt, "|操作失败，请重试"},
    };
    type("secret12", "secret12");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("failure"));
        http->clearRequests();
        answer(kFind, c.answer);
        ASSERT_TRUE(driver->tap("'提交'"));
        driver->advance(0.3);
        ASSERT_TRUE(driver->tap("'提交'"));
        // The second tap happens inside the submit delay of the first, so the request count checks
        // that the two taps do not each send.
        driver->advance(ChangePwdViewController::kSubmitDelay);
        driver->settle();
        EXPECT_EQ(http->bodies(kFind),
                  std::vector<Value>{Value::object({{"account", "202301010001"},
                                                    {"sjhm", "13900000001"},
                                                    {"smscode", "482913"},
                                                    {"password", md5HexDigest("secret12")}})});
        EXPECT_EQ(alertText(), c.alert);
        dismissAlert();
        EXPECT_TRUE(screen->isPressed()) << "the dismissed alert lets the user submit again";
    }
    // The request is logged by its prefix, but neither the SMS code nor the password digest
    // appears in any log line.
    EXPECT_TRUE(loggedStartingWith("FindPassword request: "));
    EXPECT_FALSE(anyLogContains("482913"));
    EXPECT_FALSE(anyLogContains(md5HexDigest("secret12")));
}

// State 0 shows a toast, empties the whole pad (the scan's keys included) and leaves only the root
// on the stack.
TEST_F(NewPasswordStep, SuccessEmptiesThePadAndGoesBackToTheRoot) {
    answer(kFind, R"({"state":0})");
    type("secret12", "secret12");
    submit();
    driver->settle();
    EXPECT_EQ(toasts(), std::vector<std::string>{"密码修改成功"});
    EXPECT_TRUE(pad().empty()) << "the sign-up's keys go too";
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Without a network: the alert, and no request.
    http->clearRequests();
    // A fresh step is pushed onto the root, after the pad has been emptied.
    screen = push<ChangePwdViewController>();
    user->connection().networkStatus = 0;
    type("secret12", "secret12");
    submit();
    EXPECT_EQ(alertText(), "|网络无法连接，无法完成本操作");
    EXPECT_EQ(http->count(kFind), 0u);
}

// Both forms share three selectors; the parents' form adds the phone placeholder, and the
// students' form adds the account and bound-phone placeholders. "获取验证码" must show while disabled,
// because no number has been typed yet.
TEST_F(ResetTest, EachStepDraws) {
    useScreensFont();
    const std::vector<std::string> firstStep = {"'找回密码'", "'下一步'", "'请输入短信验证码'"};
    auto parents = firstStep;
    parents.push_back("'请输入手机号码'");
    auto students = firstStep;
    students.insert(students.end(), {"'请输入学生帐号'", "'请输入绑定的手机号码'"});
    for (const auto& [utype, file, reach] :
         {std::tuple{1, "reset-parent.png", parents}, {4, "reset-student.png", students}}) {
        SCOPED_TRACE(file);
        openReset(utype);
        driver->advance(0.5);
        expectStepDrawn(reach, file, {"'获取验证码'"});
    }
    // Setting "Raccount" gives the new-password step's account label the text that the selector
    // "'13900000001'" looks for.
    pad().set("Raccount", "13900000001");
    push<ChangePwdViewController>();
    driver->advance(0.5);
    expectStepDrawn(
        {"'修改密码'", "'提交'", "'13900000001'", "'请输入新密码（6～16位）'", "'请再次输入新密码'"},
        "reset-new-password.png");
}

} // namespace
} // namespace me_test

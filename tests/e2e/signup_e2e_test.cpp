// Signing up and resetting a password against the stand-in, as new users do it: the sign-up
// choice on the log-in screen, the code's picture in front of the camera, the steps of the
// user type, the code of the SMS outbox, and the app entered; then the new account logs in
// again. A parent who forgot the password resets it, and only the new one logs in.

#include "apps/VQSScanViewController.h"
#include "common/navigation/Screens.h"
#include "common/session/RegData.h"
#include "platform/media/Camera.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScanCapture.h"
#include "platform/ui/TextField.h"
#include "signup/ChangePwdViewController.h"
#include "signup/RPTPwdViewController.h"
#include "signup/RegFinishViewController.h"
#include "signup/RegMainInfoViewController.h"
#include "signup/RegSetParentRelationController.h"
#include "signup/RegSetPasswordViewController.h"
#include "signup/RegSetPhoneNumViewController.h"
#include "standin/CodePictures.h"
#include "standin/SmsOutbox.h"
#include "standin/Store.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/standin_clock.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace school;

namespace {

using foundation::Value;

class SignUpE2E : public school::test::E2ETest {
protected:
    // A number gets one code a minute: the tests move the stand-in's clock on between two.
    void SetUp() override {
        settings.now = standinClock.function();
        E2ETest::SetUp();
    }
    template <class T> std::shared_ptr<T> top() const {
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }
    // The log-in screen's sign-up choice, then the code's picture before the camera: back
    // on the confirmation of the code.
    std::shared_ptr<RegMainInfoViewController> scanForSignUp(const char* choice, const std::string& code) {
        EXPECT_TRUE(driver->tap("'新用户？立即注册>'"));
        EXPECT_TRUE(driver->pressAlertButton(choice));
        driver->advance(ui::ViewController::kTransitionDuration + VQSScanViewController::kStartDelay);
        media::Camera::shared().setSource(standin::CodePictures::folder(service->store()) + "/" + code +
                                          ".png");
        driver->advance(ui::ScanCapture::kFrameInterval);
        loop.runUntil([&] { return top<RegMainInfoViewController>() != nullptr; }, kWait);
        driver->advance(0.5);
        return top<RegMainInfoViewController>();
    }
    void enter(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        field->setText("");
        ASSERT_TRUE(driver->tap(field));
        ASSERT_TRUE(driver->type(text));
    }
    // The finish step's button: in the app once the five tabs show.
    void enterTheApp() {
        ASSERT_TRUE(loop.runUntil([&] { return top<RegFinishViewController>() != nullptr; }, kWait));
        driver->advance(0.5);
        ASSERT_TRUE(driver->tap(top<RegFinishViewController>()->logAppBtn()));
        ASSERT_TRUE(loop.runUntil([&] { return mainTabBar() != nullptr; }, kWait));
        driver->advance(0.5);
    }
    void logOut() {
        user->connection().isLogining = false;
        foundation::NotificationCenter::defaultCenter().post("LogOut");
        driver->advance(0.4);
        ASSERT_EQ(nav->topViewController(), login);
        ASSERT_TRUE(loop.runUntil([&] { return HttpManager::shared()->activeTransfers() == 0; }, kWait));
        driver->advance(2.5);
    }
    std::string alertMessage() const {
        auto alert = std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
        return alert ? alert->message() : std::string();
    }
    // The newest code the stand-in sent to the number, once the client's request is answered.
    std::string smsCode(const std::string& phone) {
        EXPECT_TRUE(loop.runUntil([&] { return HttpManager::shared()->activeTransfers() == 0; }, kWait));
        std::string code;
        net::HttpOptions options;
        options.headers.push_back({"X-Admin-Token", service->adminToken()});
        bool done = false;
        HttpManager::shared()->postJson(
            "http://127.0.0.1:" + std::to_string(service->ports().admin) + "/admin/sms",
            Value::object({{"phone", phone}}),
            [&](const net::HttpResponse& response) {
                code = response.json["code"].stringValue();
                done = true;
            },
            options);
        EXPECT_TRUE(loop.runUntil([&] { return done; }, kWait));
        return code;
    }
    // The phone step: a code asked for and confirmed, then typed with the password and sent.
    void signUpByPhone(const std::string& phone, const std::string& password) {
        auto step = top<RegSetPhoneNumViewController>();
        ASSERT_TRUE(step);
        enter(step->phoneNumTF(), phone);
        ASSERT_TRUE(driver->tap(step->authcodeBtn()));
        ASSERT_TRUE(driver->pressAlertButton("确定"));
        const std::string code = smsCode(phone);
        ASSERT_EQ(code.size(), 6u);
        enter(step->authcodeTF(), code);
        enter(step->passwordTF(), password);
        ASSERT_TRUE(driver->tap(step->continueBtn()));
        driver->advance(RegSetPhoneNumViewController::kCommitDelay);
    }

    // The first reset step as the help page opens it for the user type; the code asked for.
    std::shared_ptr<RPTPwdViewController> askResetCode(int utype, const std::string& account,
                                                       const std::string& phone) {
        Util::getRegData()->regInfo.set("utype", utype);
        school::Screens::shared().passwordReset(nav, utype);
        driver->advance(0.5);
        auto reset = top<RPTPwdViewController>();
        if (!reset) return nullptr;
        if (reset->accountTF()) enter(reset->accountTF(), account);
        enter(reset->phoneNumTF(), phone);
        EXPECT_TRUE(driver->tap(reset->smsCodeBtn()));
        return reset;
    }
    // "下一步" with the code typed, then the new password twice and "提交".
    void submitReset(const std::shared_ptr<RPTPwdViewController>& reset, const std::string& code,
                     const std::string& password) {
        enter(reset->authcodeTF(), code);
        ASSERT_TRUE(driver->tap("'下一步'"));
        driver->advance(RPTPwdViewController::kNextDelay + 0.5);
        auto change = top<ChangePwdViewController>();
        ASSERT_TRUE(change);
        change->changePwdTF()->setText(password);
        change->confirmPwdTF()->setText(password);
        ASSERT_TRUE(driver->tap("'提交'"));
        driver->advance(ChangePwdViewController::kSubmitDelay);
    }
    // The alert that shows next, dismissed; its message.
    std::string nextAlert() {
        EXPECT_TRUE(loop.runUntil([&] { return !alertMessage().empty(); }, kWait));
        const std::string message = alertMessage();
        EXPECT_TRUE(driver->pressAlertButton(0));
        driver->advance(0.5);
        return message;
    }
    static std::string wrongCode(const std::string& code) { return code == "000000" ? "111111" : "000000"; }

    test_support::StandinClock standinClock;
};

TEST_F(SignUpE2E, AStudentSignsUpAndLogsInAgainByPersonNumber) {
    auto confirmation = scanForSignUp("我是学生", "S7YU2NQ4XKRD");
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->receiveDataArray(),
              (std::vector<std::string>{"孙小雨", "女", "青山第二中学", "初一（4）班", "202404010001"}));
    ASSERT_TRUE(driver->tap("'注册'"));
    driver->advance(0.5);
    auto step = top<RegSetPasswordViewController>();
    ASSERT_TRUE(step);
    enter(step->passwordTF(), "xiaoyu88");
    ASSERT_TRUE(driver->tap(step->commitBtn()));
    ASSERT_NO_FATAL_FAILURE(enterTheApp());
    EXPECT_EQ(user->identity().account, "202404010001");
    EXPECT_EQ(user->identity().xm, "孙小雨");
    EXPECT_EQ(user->contacts().AccountUidInfoDic["202404010001"], Value("10205"));

    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(logIn("202404010001", "xiaoyu88"));
    EXPECT_EQ(user->identity().uid, "10205");
}

TEST_F(SignUpE2E, ATeacherSignsUpWithTheCodeOfTheOutboxAndAUsedCodeIsRefused) {
    auto confirmation = scanForSignUp("我是教师", "T3HW9PMC5VLA");
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->dataArray().back(), "证件号:");
    ASSERT_TRUE(driver->tap("'注册'"));
    driver->advance(0.5);
    ASSERT_NO_FATAL_FAILURE(signUpByPhone("13811112222", "liqiang8"));
    ASSERT_NO_FATAL_FAILURE(enterTheApp());
    EXPECT_EQ(user->identity().account, "13811112222");
    EXPECT_EQ(user->identity().xm, "李强");
    ASSERT_NO_FATAL_FAILURE(logOut());
    ASSERT_NO_FATAL_FAILURE(logIn("13811112222", "liqiang8"));
    ASSERT_NO_FATAL_FAILURE(logOut());

    // The same code again, as another phone would try it: the confirmation still shows from
    // the pad, but the registration says the code is spent.
    Util::getRegData()->regInfo.set("utype", 2);
    Util::getRegData()->regInfo.set("qcode", "T3HW9PMC5VLA");
    nav->pushViewController(std::make_shared<RegSetPhoneNumViewController>(), false);
    driver->settle();
    ASSERT_NO_FATAL_FAILURE(signUpByPhone("13833334444", "another8"));
    ASSERT_TRUE(loop.runUntil([&] { return !alertMessage().empty(); }, kWait));
    EXPECT_EQ(alertMessage(), "激活码无效");
}

TEST_F(SignUpE2E, AParentSignsUpBoundToTheStudentAndResetsThePassword) {
    auto confirmation = scanForSignUp("我是家长", "D58PZVSSMMUF");
    ASSERT_TRUE(confirmation);
    ASSERT_TRUE(driver->tap("'注册'"));
    driver->advance(0.5);
    auto relation = top<RegSetParentRelationController>();
    ASSERT_TRUE(relation);
    enter(relation->trueNameTF(), "王芳");
    ASSERT_TRUE(driver->tap(relation->ralationBtn()));
    driver->advance(0.5);
    ASSERT_TRUE(driver->tap("'完成'"));
    driver->advance(0.5);
    EXPECT_EQ(relation->relationTF()->text(), "爸爸");
    relation->relationTF()->setText("妈妈");
    ASSERT_TRUE(driver->tap(relation->commitBtn()));
    driver->advance(0.5);
    ASSERT_NO_FATAL_FAILURE(signUpByPhone("13877778888", "wangfang"));
    ASSERT_NO_FATAL_FAILURE(enterTheApp());
    const auto parent = service->store().userByAccount("13877778888");
    ASSERT_TRUE(parent);
    EXPECT_TRUE(service->store().exists(
        "SELECT 1 FROM guardians g JOIN users s ON s.uid = g.studentUid WHERE g.parentUid=? AND s.xm=? AND "
        "g.relation=?",
        {parent->uid, "赵小敏", "妈妈"}));
    ASSERT_NO_FATAL_FAILURE(logOut());

    // The reset, as the help page opens it for parents, a while after the sign-up's code.
    standinClock.advance(standin::SmsOutbox::kResendAfter);
    auto reset = askResetCode(1, "13877778888", "13877778888");
    ASSERT_TRUE(reset);
    const std::string code = smsCode("13877778888");
    ASSERT_EQ(code.size(), 6u);
    ASSERT_NO_FATAL_FAILURE(submitReset(reset, code, "newpass9"));
    ASSERT_TRUE(loop.runUntil([&] { return nav->topViewController() == login; }, kWait));
    driver->advance(1.5);
    EXPECT_TRUE(Util::getRegData()->regInfo.empty());

    ASSERT_NO_FATAL_FAILURE(typeAndTapLogIn("13877778888", "wangfang"));
    ASSERT_TRUE(loop.runUntil([&] { return !alertMessage().empty(); }, kWait));
    EXPECT_EQ(alertMessage(), "帐号或密码错误,请重新输入") << "the old password no more";
    EXPECT_EQ(mainTabBar(), nullptr);
    ASSERT_TRUE(driver->pressAlertButton(0));
    driver->advance(0.5);
    ASSERT_NO_FATAL_FAILURE(logIn("13877778888", "newpass9"));
}

// A seeded student's number passes the reset's rule on a student number, and a guardian's
// number proves it: the new password logs in.
TEST_F(SignUpE2E, ASeededStudentResetsThePasswordThroughAGuardiansNumber) {
    auto reset = askResetCode(4, "202301010001", "13900000021");
    ASSERT_TRUE(reset);
    const std::string code = smsCode("13900000021");
    ASSERT_EQ(code.size(), 6u);
    ASSERT_NO_FATAL_FAILURE(submitReset(reset, code, "xiaoyang9"));
    ASSERT_TRUE(loop.runUntil([&] { return nav->topViewController() == login; }, kWait));
    driver->advance(1.5);
    ASSERT_NO_FATAL_FAILURE(logIn("202301010001", "xiaoyang9"));
}

// Wrong reset codes are refused with the step's alert while the new password stays typed; at the
// fifth the code is dead and the number locked, so that the right code is refused too, and a new
// code within the minute is not sent. The old password still logs in.
TEST_F(SignUpE2E, GuessedResetCodesAreRefusedAndTheTypedPasswordsStay) {
    const std::string phone = "13900000001";
    auto reset = askResetCode(1, phone, phone);
    ASSERT_TRUE(reset);
    const std::string code = smsCode(phone);
    ASSERT_EQ(code.size(), 6u);
    ASSERT_NO_FATAL_FAILURE(submitReset(reset, wrongCode(code), "newpass9"));
    auto change = top<ChangePwdViewController>();
    for (int tries = 1;; ++tries) {
        EXPECT_EQ(nextAlert(), "短信验证码无效，请返回重试");
        ASSERT_EQ(top<ChangePwdViewController>(), change);
        EXPECT_EQ(change->changePwdTF()->text(), "newpass9");
        EXPECT_EQ(change->confirmPwdTF()->text(), "newpass9");
        if (tries == 5) break;
        ASSERT_TRUE(driver->tap("'提交'"));
        driver->advance(ChangePwdViewController::kSubmitDelay);
    }
    nav->popViewController(false);
    driver->settle();
    ASSERT_EQ(top<RPTPwdViewController>(), reset);
    ASSERT_NO_FATAL_FAILURE(submitReset(reset, code, "newpass9"));
    EXPECT_EQ(nextAlert(), "短信验证码无效，请返回重试") << "the right code, too late";

    nav->popViewController(false);
    driver->settle();
    driver->advance(61); // the step's countdown has run out; the stand-in's minute has not
    ASSERT_TRUE(driver->tap(reset->smsCodeBtn()));
    EXPECT_EQ(nextAlert(), "操作失败，请重试");
    EXPECT_EQ(reset->phoneNumTF()->text(), phone);
    EXPECT_FALSE(sessionFor(phone, "parent01").ssid.empty()) << "the old password still logs in";
}

// A sign-up's wrong codes are refused with the phone step's alerts, and what was typed stays: the
// fifth kills the code, and the right one is then refused as no longer valid.
TEST_F(SignUpE2E, GuessedSignUpCodesAreRefusedAndTheTypedFieldsStay) {
    ASSERT_TRUE(scanForSignUp("我是教师", "T3HW9PMC5VLA"));
    ASSERT_TRUE(driver->tap("'注册'"));
    driver->advance(0.5);
    auto step = top<RegSetPhoneNumViewController>();
    ASSERT_TRUE(step);
    const std::string phone = "13811112222";
    enter(step->phoneNumTF(), phone);
    enter(step->passwordTF(), "liqiang8");
    ASSERT_TRUE(driver->tap(step->authcodeBtn()));
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    const std::string code = smsCode(phone);
    ASSERT_EQ(code.size(), 6u);
    auto send = [&](const std::string& typed) {
        enter(step->authcodeTF(), typed);
        EXPECT_TRUE(driver->tap(step->continueBtn()));
        driver->advance(RegSetPhoneNumViewController::kCommitDelay);
        const std::string message = nextAlert();
        EXPECT_EQ(step->phoneNumTF()->text(), phone);
        EXPECT_EQ(step->passwordTF()->text(), "liqiang8");
        EXPECT_EQ(step->authcodeTF()->text(), typed);
        EXPECT_TRUE(step->continueBtn()->isEnabled());
        return message;
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(send(wrongCode(code)), "验证码不正确，请重新输入") << i;
    EXPECT_EQ(send(code), "短信验证码无效");
    EXPECT_EQ(top<RegSetPhoneNumViewController>(), step);
    EXPECT_FALSE(service->store().userByAccount(phone)) << "no account was made";
}

} // namespace

// The change of phone number on the manual clock: the code button and its countdown, the
// code request's answers, the confirm checks and the change's answers up to the log-out.

#include "common/widgets/SmsCodeCountdown.h"
#include "me/editsjhmViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"
#include "tests/app/me/centre_fixture.h"

namespace me_test {
namespace {

// Builds the phone-change screen over a blank root controller, so it is second on the navigation
// stack. The refused-change test checks that it is still on top afterwards.
class PhoneChange : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        screen = std::make_shared<editsjhmViewController>();
        show(std::make_shared<ui::ViewController>());
        nav->pushViewController(screen, false);
        driver->settle();
        // Each "LogOut" goes into `posted` next to the other names already recorded there, so the
        // order of the entries shows what came first. The last test expects "editInfoReloadData"
        // before "LogOut".
        center().addObserver(observer, "LogOut",
                             [this](const foundation::Notification&) { posted.push_back("LogOut"); });
    }
    void enter(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        // Clearing first makes each call replace the field's text instead of appending to it.
        field->setText("");
        // The tap and the typing go through the driver, so the screen reacts as it would to a
        // user's edit. A bare setText, as used later in the first test, does not enable or disable
        // the code button.
        ASSERT_TRUE(driver->tap(field));
        ASSERT_TRUE(driver->type(text));
    }
    std::string codeTitle() const { return screen->smsCodeBtn()->currentTitle(); }
    bool codeEnabled() const { return screen->smsCodeBtn()->isEnabled(); }
    // The code button, and the request 0.55 s later.
    void askForCode() {
        ASSERT_TRUE(driver->tap(screen->smsCodeBtn()));
        driver->advance(editsjhmViewController::kCheckDelay);
    }
    // The confirm button, the checks 0.55 s later and the request 0.5 s after them.
    void confirm() {
        ASSERT_TRUE(driver->tap(screen->confirmBtn()));
        // The button is already disabled at the tap, before the delayed checks run. The
        // confirm-check test expects it enabled again once an alert shows.
        EXPECT_FALSE(screen->confirmBtn()->isEnabled());
        driver->advance(editsjhmViewController::kCheckDelay);
        driver->advance(editsjhmViewController::kSendDelay);
    }

    std::shared_ptr<editsjhmViewController> screen;
};

TEST_F(PhoneChange, TheCodeButtonWaitsForElevenDigitsAndCountsDown) {
    EXPECT_EQ(screen->title(), "更换手机号码");
    EXPECT_EQ(screen->oldPhoneNum()->text(), "当前手机号:13900000001");
    EXPECT_EQ(screen->phoneNumTF()->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_FALSE(codeEnabled());
    // Ten, eleven and twelve digits: only exactly eleven enables the button, and the background
    // colour follows the enabled state in each case.
    for (const auto& [digits, enabled] :
         {std::pair{"1380000000", false}, {"13800000009", true}, {"138000000091", false}}) {
        enter(screen->phoneNumTF(), digits);
        EXPECT_EQ(codeEnabled(), enabled) << digits;
        EXPECT_EQ(screen->smsCodeBtn()->backgroundColor(),
                  enabled ? SmsCodeCountdown::enabledColor() : SmsCodeCountdown::disabledColor());
    }

    answer("/v2/sendUpdatePhoneSMS", R"({"err":0})");
    enter(screen->phoneNumTF(), "13800000009");
    askForCode();
    EXPECT_FALSE(driver->keyboardVisible());
    // The body nests the number under "data", next to the session id.
    EXPECT_EQ(http->bodies("/v2/sendUpdatePhoneSMS"),
              std::vector<Value>{
                  Value::object({{"ssid", kSsid}, {"data", Value::object({{"phone", "13800000009"}})}})});
    EXPECT_FALSE(codeEnabled());
    EXPECT_EQ(codeTitle(), "重新获取(60秒)");
    driver->advance(1);
    EXPECT_EQ(codeTitle(), "重新获取(59秒)");
    enter(screen->phoneNumTF(), "13800000008");
    // A new eleven-digit number typed during the countdown leaves the button disabled.
    EXPECT_FALSE(codeEnabled()) << "eleven digits do not end a countdown";
    // 59 seconds shown, then 57 more pass, leaving 2.
    driver->advance(57);
    EXPECT_EQ(codeTitle(), "重新获取(2秒)");
    driver->advance(1);
    EXPECT_EQ(codeTitle(), "重新获取") << "the last second shows no number";
    EXPECT_FALSE(codeEnabled());
    // The field is emptied here, yet the button still frees itself at the 60th second (1 + 57 + 1
    // + 1).
    screen->phoneNumTF()->setText("");
    driver->advance(1);
    EXPECT_TRUE(codeEnabled()) << "free after 60 s, whatever the field holds";
    EXPECT_EQ(codeTitle(), "重新获取");
    EXPECT_FALSE(screen->countdown()->isPressed());

    // A new request restarts at 60, and sends what the field holds.
    askForCode();
    EXPECT_EQ(codeTitle(), "重新获取(60秒)");
    // The field is empty after the clearing above, so the request goes out with "" as the number.
    // No digit check stands on this path once the button is enabled.
    EXPECT_EQ(http->bodies("/v2/sendUpdatePhoneSMS").back()["data"]["phone"].stringValue(), "");
    driver->advance(30);
    // Restarted at 60, then 30 seconds pass: 60 - 30 = 30.
    EXPECT_EQ(screen->countdown()->secondsRemain(), 30);
}

// Whatever the answer, success toast or error alert, the countdown keeps running. Each pass waits
// the full 60 seconds so the next pass starts with a free button.
TEST_F(PhoneChange, CodeAnswersSpeakAndTheCountdownRunsOn) {
    const struct {
        std::optional<std::string> answer;
        const char* alert; // "" for the toast of success
    } cases[] = {
        {R"({"err":0})", ""},
        {R"({"err":2})", "温馨提示|该手机号未注册过帐号"},
        {R"({"err":8})", "温馨提示|短信验证码发送失败，请重试"},
        {R"({"err":10})", "温馨提示|帐号不存在"},
        {R"({"err":16})", "温馨提示|短信发送失败"},
        {R"({"err":37})", "温馨提示|您想修改的手机号码13800000009为当前的手机号码！"},
        {R"({"err":99})", "温馨提示|操作失败，请重试"},
        {std::nullopt, "|操作失败，请重试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("failure"));
        answer("/v2/sendUpdatePhoneSMS", c.answer);
        enter(screen->phoneNumTF(), "13800000009");
        askForCode();
        // Alert text is "title|message". The transport failure has an empty title.
        EXPECT_EQ(alertText(), c.alert);
        // A non-empty alert string marks an alert case; the empty string stands for the success
        // toast.
        if (*c.alert) {
            EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"确定"});
            ASSERT_TRUE(driver->pressAlertButton(0));
        } else {
            EXPECT_EQ(toasts(), std::vector<std::string>{"短信验证码发送成功"});
        }
        EXPECT_TRUE(screen->countdown()->isPressed());
        driver->advance(60);
        EXPECT_TRUE(codeEnabled());
    }

    user->connection().networkStatus = 0;
    // Cleared so the emptiness of posts() below covers only this tap.
    http->clearRequests();
    askForCode();
    // Without a network the check fails before any request, so no countdown starts.
    EXPECT_EQ(alertText(), "|网络无法连接，无法完成本操作");
    EXPECT_FALSE(screen->countdown()->isPressed());
    EXPECT_TRUE(posts().empty());
}

TEST_F(PhoneChange, ConfirmChecksTheNumberTheCodeAndTheNetwork) {
    const struct {
        const char* phone;
        const char* code;
        int network;
        const char* alert;
    } cases[] = {
        {"1380000000", "1234", 2, "|请输入有效的手机号码"},
        {"13800000009", "123", 2, "|请输入有效的短信验证码"},
        {"13800000009", "123456789", 2, "|请输入有效的短信验证码"},
        {"13800000009", "1234", 0, "|无法连接到网络，请稍后再试"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert);
        user->connection().networkStatus = c.network;
        enter(screen->phoneNumTF(), c.phone);
        enter(screen->authcodeTF(), c.code);
        confirm();
        EXPECT_EQ(alertText(), c.alert);
        // Each refusal re-enables the button and shows no progress HUD.
        EXPECT_TRUE(screen->confirmBtn()->isEnabled());
        EXPECT_FALSE(screen->HUD());
        ASSERT_TRUE(driver->pressAlertButton(0));
    }
    // No case got as far as sending the change request.
    EXPECT_TRUE(posts().empty());
}

TEST_F(PhoneChange, ARefusedOrFailedChangeKeepsTheNumber) {
    const struct {
        std::optional<std::string> answer;
        const char* alert;
    } cases[] = {
        {R"({"err":36})", "更换失败|号码已绑定其他用户暂不能使用"},
        {R"({"err":14})", "更换失败|本次操作失败，请重试"},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("failure"));
        answer("/v2/updateUserPhone", c.answer);
        http->clearRequests();
        enter(screen->phoneNumTF(), "13800000009");
        enter(screen->authcodeTF(), "864209");
        // Holding the request keeps it in flight, so the HUD can be seen before the answer is
        // released.
        http->hold("/v2/updateUserPhone");
        confirm();
        EXPECT_TRUE(screen->HUD());
        EXPECT_EQ(http->bodies("/v2/updateUserPhone"),
                  std::vector<Value>{Value::object(
                      {{"ssid", kSsid},
                       {"data", Value::object({{"phone", "13800000009"}, {"smscode", "864209"}})}})});
        http->release();
        driver->settle();
        EXPECT_FALSE(screen->HUD());
        EXPECT_TRUE(screen->confirmBtn()->isEnabled());
        EXPECT_EQ(alertText(), c.alert);
        // A transport failure shows no alert, so there is nothing to dismiss.
        if (*c.alert) {
            ASSERT_TRUE(driver->pressAlertButton(0));
        }
        // Lets any step delayed after the answer run before checking that nothing changed.
        driver->advance(0.5);
        EXPECT_EQ(user->identity().sjhm, "13900000001");
        EXPECT_TRUE(posted.empty());
        EXPECT_EQ(nav->topViewController(), screen);
    }
    // Neither the SMS code nor the session id may appear in any log line.
    EXPECT_FALSE(anyLogContains("864209")) << "the code is a secret of the log";
    EXPECT_FALSE(anyLogContains(kSsid));
}

// Error codes 0, 34 and 35 all count as a completed change: the number is stored, the screen
// reloads, and dismissing the alert logs out.
TEST_F(PhoneChange, AChangeStoresTheNumberAndEndsTheSession) {
    const struct {
        const char* answer;
        const char* message;
    } cases[] = {
        {R"({"err":0})", "更换手机号为:13800000009"},
        {R"({"err":34})", "此手机号由家长使用，绑定登录教师请使用0+手机号"},
        {R"({"err":35})", "此手机号由教师使用，绑定登录教师请使用0+手机号"},
    };
    answer("/v2/logout", R"({"err":0})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Put back each pass, so every case shows the store happening again.
        user->identity().sjhm = "13900000001";
        posted.clear();
        http->clearRequests();
        answer("/v2/updateUserPhone", c.answer);
        enter(screen->phoneNumTF(), "13800000009");
        enter(screen->authcodeTF(), "8642");
        confirm();
        driver->settle();
        EXPECT_EQ(user->identity().sjhm, "13800000009");
        EXPECT_EQ(alertText(), std::string("更换成功|") + c.message);
        // The reload notice is posted before the alert is dismissed; "LogOut" comes only after the
        // tap.
        EXPECT_EQ(posted, std::vector<std::string>{"editInfoReloadData"});
        ASSERT_TRUE(driver->pressAlertButton("确定"));
        driver->settle();
        // The log-out body carries just the session id.
        EXPECT_EQ(http->bodies("/v2/logout"), std::vector<Value>{Value::object({{"ssid", kSsid}})});
        EXPECT_EQ(posted, (std::vector<std::string>{"editInfoReloadData", "LogOut"}));
        // Lets delayed steps from this case end before the next one types.
        driver->advance(0.5);
    }
}

} // namespace
} // namespace me_test

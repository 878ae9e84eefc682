// The password change on the manual clock: the checks (in their order, nothing sent when one
// fails), the request with both digests, the answers by "state", and the eye button.

#include "me/changePswViewController.h"
#include "platform/crypto/Crypto.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "tests/app/me/me_fixture.h"

namespace me_test {
namespace {

class PasswordChange : public MeTest {
protected:
    void SetUp() override {
        MeTest::SetUp();
        // SetUp also subscribes to "LogOut". Each time it is posted, the connection's isLogining
        // flag at that moment is appended, so tests can tell whether and when the session ended
        // and what state it was in.
        screen = std::make_shared<changePswViewController>();
        show(screen);
        foundation::NotificationCenter::defaultCenter().addObserver(
            observer, "LogOut", [this](const foundation::Notification&) {
                logInFlagAtLogOut.push_back(user->connection().isLogining);
            });
    }
    // Each field is cleared before it is tapped and typed into, so a case's text never adds to the
    // last case's. The array fixes the order: old password first, then new.
    void enter(const std::string& oldPassword, const std::string& newPassword) {
        const std::pair<std::shared_ptr<ui::TextField>, std::string> fields[] = {
            {screen->oldPswTF(), oldPassword}, {screen->NewPswTF(), newPassword}};
        for (const auto& [field, text] : fields) {
            field->setText("");
            ASSERT_TRUE(driver->tap(field));
            ASSERT_TRUE(driver->type(text));
        }
    }
    // The commit, and the check that follows it 0.6 s later.
    void commit() {
        ASSERT_TRUE(driver->tap(screen->commitBtn()));
        // The tap on commit must already have hidden the keyboard, before the delayed check runs.
        EXPECT_FALSE(driver->keyboardVisible());
        // Advancing exactly kCheckDelay is what lets the check run. A shorter wait leaves no alert
        // and no request, as the first test shows.
        driver->advance(changePswViewController::kCheckDelay);
    }

    std::shared_ptr<changePswViewController> screen;
    // Serves only as the observer's handle for addObserver; its value is never read.
    std::shared_ptr<int> observer = std::make_shared<int>(0);
    // One entry per "LogOut" notification, in order. Empty means no logout has happened.
    std::vector<bool> logInFlagAtLogOut;
};

// Each case spoils one input of an otherwise valid commit. The first case pairs a wrong old
// password with an empty new one and gets the old-password alert, so that check comes before the
// empty check. The old-password check also catches an empty old password.
TEST_F(PasswordChange, ChecksComeInTheirOrderAndAFailedOneSendsNothing) {
    EXPECT_EQ(screen->accountTF()->text(), "13900000001");
    EXPECT_TRUE(screen->NewPswTF()->isSecureTextEntry());
    const struct {
        const char* oldPassword;
        std::string newPassword;
        // Stored into networkStatus. In this table 0 gives the server alert, and so does an empty
        // ssid.
        int network;
        const char* ssid;
        // The expected text as alertText() reports it: two parts split by a bar, either of which
        // may be empty.
        const char* alert;
    } cases[] = {
        {"wrong-one", "", 2, kSsid, "错误|旧密码不正确"},
        {"", "abcdef", 2, kSsid, "错误|旧密码不正确"},
        {kPassword, "", 2, kSsid, "|密码不能为空"},
        {kPassword, "abcde", 2, kSsid, "|密码长度为6～16位"},
        {kPassword, std::string(17, 'a'), 2, kSsid, "|密码长度为6～16位"},
        {kPassword, "abcdef", 0, kSsid, "无法连接到服务器，请稍后再试|"},
        {kPassword, "abcdef", 2, "", "无法连接到服务器，请稍后再试|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alert + std::string(" for ") + c.newPassword);
        // Both values are set on every pass, so an earlier case's network status or empty ssid
        // never carries over.
        user->connection().networkStatus = c.network;
        user->setSsid(c.ssid);
        enter(c.oldPassword, c.newPassword);
        ASSERT_TRUE(driver->tap(screen->commitBtn()));
        // Stopping 0.1 s short proves the check waits for the full delay: no alert yet, but the
        // commit button is already disabled.
        driver->advance(changePswViewController::kCheckDelay - 0.1);
        EXPECT_EQ(alertText(), "") << "nothing before the pause has passed";
        EXPECT_FALSE(screen->commitBtn()->isEnabled());
        driver->advance(0.1);
        EXPECT_EQ(alertText(), c.alert);
        EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"确定"});
        // A failed check sends nothing, shows no HUD and turns the button back on, so the user can
        // retry.
        EXPECT_TRUE(http->requests().empty());
        EXPECT_TRUE(screen->commitBtn()->isEnabled());
        EXPECT_FALSE(screen->HUD());
        // The next case expects an empty alert text before its delay ends, so this alert has to be
        // dismissed first.
        ASSERT_TRUE(driver->pressAlertButton(0));
    }
    // No failed attempt touched the stored password, which is kept as the MD5 hex digest.
    EXPECT_EQ(user->password(), md5HexDigest(kPassword));
}

// Every case commits the same valid pair; only the answer changes. The answer decides the alert,
// its one button, and whether the stored password changes. A body with no "state" reads like an
// unknown state, and a transport failure (nullopt) shows no alert at all.
TEST_F(PasswordChange, TheAnswerDecidesByState) {
    // Sixteen characters is the top of the 6 to 16 range checked in the first test, so the upper
    // bound must pass.
    const std::string newPassword(16, 'n'); // the longest allowed
    const struct {
        std::optional<std::string> answer;
        const char* alert;
        const char* button;
        bool changed;
    } cases[] = {
        {R"({"state":13})", "|绑定码无效，请稍后再试", "我知道了", false},
        {R"({"state":14})", "|短信验证码无效，请重新获取", "我知道了", false},
        {R"({"state":7})", "|修改失败，请重试", "我知道了", false},
        {R"({"msg":"no state"})", "|修改失败，请重试", "我知道了", false},
        {std::nullopt, "", "", false},
        {R"({"state":0})", "修改成功|", "确定", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("transport failure"));
        answer("/v2/updatePswOnline", c.answer);
        // Clearing requests and log lines on each pass means the body and log checks see only this
        // case's traffic.
        http->clearRequests();
        logLines.clear();
        enter(kPassword, newPassword);
        // Holding the request keeps it in flight, so the HUD and the disabled button can be seen
        // before the answer lands.
        http->hold("/v2/updatePswOnline");
        commit();
        EXPECT_TRUE(screen->HUD()) << "the indicator shows while the request runs";
        EXPECT_FALSE(screen->commitBtn()->isEnabled());
        // The body carries the MD5 hex of both passwords and the ssid, never the plain text.
        ASSERT_EQ(http->bodies("/v2/updatePswOnline"),
                  (std::vector<Value>{Value::object({{"oldpassword", crypto::md5Hex(kPassword)},
                                                     {"password", crypto::md5Hex(newPassword)},
                                                     {"ssid", kSsid}})}));
        http->release();
        driver->settle();
        EXPECT_FALSE(screen->HUD());
        EXPECT_EQ(alertText(), c.alert);
        // The transport-failure case has an empty button title, so its button list is not checked.
        if (*c.button) {
            EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{c.button});
        }
        EXPECT_EQ(user->password(), md5HexDigest(c.changed ? newPassword : kPassword));
        // The request URL is logged, but no digest and no ssid may show up in any log line.
        EXPECT_TRUE(loggedStartingWith("HTTPS Request >>> https://127.0.0.1:8090/v2/updatePswOnline"));
        for (const std::string& secret :
             {crypto::md5Hex(kPassword), crypto::md5Hex(newPassword), std::string(kSsid)})
            EXPECT_FALSE(anyLogContains(secret));
        // Neither a refusal nor a success logs out by itself.
        EXPECT_TRUE(logInFlagAtLogOut.empty());
        if (!c.changed) {
            EXPECT_TRUE(screen->commitBtn()->isEnabled()) << "the user may try again";
            // Only cases that showed an alert need it dismissed. The transport failure shows none.
            if (*c.alert) {
                ASSERT_TRUE(driver->pressAlertButton(0));
            }
            EXPECT_TRUE(logInFlagAtLogOut.empty());
        }
    }
    // The success alert's button ends the session: "/logout", then "LogOut".
    user->connection().isLogining = true;
    answer("/v2/logout", R"({"err":0})");
    http->hold("/v2/logout");
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    // The logout body carries only the ssid.
    EXPECT_EQ(http->bodies("/v2/logout"), std::vector<Value>{Value::object({{"ssid", kSsid}})});
    EXPECT_TRUE(logInFlagAtLogOut.empty()) << "only once the answer has come";
    http->release();
    driver->settle();
    EXPECT_EQ(logInFlagAtLogOut, std::vector<bool>{false});
}

// Taps on the eye button alternate, first showing the new password and then hiding it. The field's
// secure entry and the button's image follow each tap, and the typed text stays the same
// throughout.
TEST_F(PasswordChange, TheEyeShowsAndHidesTheNewPasswordKeepingItsText) {
    enter(kPassword, "secret99");
    for (const bool secure : {false, true}) {
        ASSERT_TRUE(driver->tap(screen->changePasswordState()));
        EXPECT_EQ(screen->isSecure(), secure);
        EXPECT_EQ(screen->NewPswTF()->isSecureTextEntry(), secure);
        EXPECT_EQ(screen->NewPswTF()->text(), "secret99");
        EXPECT_EQ(screen->changePasswordState()->currentBackgroundImage()->name(),
                  secure ? "Reg_unshowPassword.png" : "Reg_showPassword.png");
    }
    EXPECT_TRUE(screen->oldPswTF()->isSecureTextEntry()) << "the old password stays hidden";
}

} // namespace
} // namespace me_test

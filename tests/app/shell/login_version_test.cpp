/*
 * Tests the launch-time version check, then the device body that it and the later uploads send.
 * The VersionCheck fixture shows the log-in screen. Its check() installs a canned answer for
 * "/v2/app/version", starts CheckVersionModel::checkVersioinWith and settles until a response or
 * error line is logged. Each outcome is read from four places: the posted notification names
 * ("fillInLastLoginData" lets the log-in go on), the alert driver, the log, and the URLs the
 * application opened. The last test reuses the fixture's service to inspect
 * pushVersion::deviceBody, the pushVersion upload's log lines and the putToken upload.
 */
#include "platform/foundation/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "shell/AppDelegate.h"
#include "shell/LastLoginRecord.h"
#include "shell/pushVersion.h"
#include "tests/support/login_fixture.h"

using namespace school;

namespace login_test {
namespace {

class VersionCheck : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        showLoginScreen();
    }
    // Runs one check against the answer until it is handled.
    void check(const std::string& answer) {
        // The answer stays installed until it is replaced, so each loop case overrides the one
        // before it.
        service.setAnswer("/v2/app/version", answer);
        // Cleared so that the assertion below, and the callers' logged() checks, see only this
        // run's lines.
        logLines.clear();
        CheckVersionModel::checkVersioinWith(nullptr);
        settle();
        // A failed ASSERT here returns only from check(); the calling test goes on with its own
        // expectations.
        ASSERT_TRUE(loggedStartingWith("HTTPS Response: ") || loggedStartingWith("GetVersion Error: "));
    }
    // Counts every URL opened since setup, so the tests compare it against running totals rather
    // than per-check numbers.
    std::size_t opened() const { return ui::Application::shared().openedURLs().size(); }
};

TEST_F(VersionCheck, EachStatusLetsTheLogInGoOnOrAsks) {
    // fillIn is the expected number of "fillInLastLoginData" posts, and alert is whether an alert
    // is up. line is a log line that must appear, or nullptr for none. For example, status 1 and
    // status 0 both let the log-in go on, and a missing status counts as 0. Statuses 7 and -1
    // neither go on nor ask. Statuses 2 and 3 ask without going on.
    const struct {
        const char* answer;
        std::size_t fillIn;
        bool alert;
        const char* line;
    } cases[] = {
        {R"({"status":1,"url":"http://u.test/a"})", 1, false, "当前是最新版本"},
        {R"({"status":0})", 1, false, "版本不对"},
        {R"({})", 1, false, "版本不对"},
        {R"({"status":7})", 0, false, nullptr},
        {R"({"status":-1})", 0, false, nullptr},
        {R"({"status":2,"url":"http://u.test/a"})", 0, true, nullptr},
        {R"({"status":3,"url":"http://u.test/a"})", 0, true, nullptr},
    };
    for (const auto& c : cases) {
        // Cleared for each case so the count is per case; check() clears the log itself.
        posted->names.clear();
        check(c.answer);
        EXPECT_EQ(posted->count("fillInLastLoginData"), c.fillIn) << c.answer;
        EXPECT_EQ(driver->hasAlert(), c.alert) << c.answer;
        if (c.line) {
            EXPECT_TRUE(logged(c.line)) << c.answer;
        }
        // Removing the alert makes the next case's hasAlert() reflect only its own answer.
        if (driver->hasAlert()) frontAlert()->dismissWithClickedButtonIndex(-1, false);
    }
    // front() is the first request. Its body must equal a freshly built device body, so the check
    // sends nothing beyond it.
    EXPECT_EQ(service.bodies("/v2/app/version").front(), pushVersion::deviceBody());
}

// "否" declines: the log-in goes on once and nothing is opened. "是" accepts: the URL is opened and
// kCheckEndedWithoutLoginNotification is posted in place of the fill-in.
TEST_F(VersionCheck, OptionalUpdateMayBeDeclinedOrTaken) {
    check(R"({"status":2,"url":"https://u.test/app"})");
    auto tip = CheckVersionModel::sharedModel()->tip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->tag(), CheckVersionModel::kOptionalUpdateTag);
    EXPECT_EQ(tip->message(), "当前版本已有更新，是否前往更新");
    EXPECT_EQ(driver->alertButtonTitles(), (std::vector<std::string>{"否", "是"}));
    ASSERT_TRUE(driver->pressAlertButton("否"));
    EXPECT_EQ(posted->count("fillInLastLoginData"), 1u);
    EXPECT_EQ(opened(), 0u);

    // Cleared so the counts below cover only the second check.
    posted->names.clear();
    check(R"({"status":2,"url":"https://u.test/app"})");
    ASSERT_TRUE(driver->pressAlertButton("是"));
    EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"https://u.test/app"});
    EXPECT_EQ(posted->count("fillInLastLoginData"), 0u);
    EXPECT_EQ(posted->count(CheckVersionModel::kCheckEndedWithoutLoginNotification), 1u);

    // Only web addresses are opened.
    check(R"x({"status":2,"url":"javascript:alert(1)"})x");
    ASSERT_TRUE(driver->pressAlertButton("是"));
    // The javascript URL is not opened, so the total stays at the one https address from the
    // accepted tip.
    EXPECT_EQ(opened(), 1u);
}

// The forced tip has the single button "是". Each tap opens the URL once (so opened() equals the
// tap number), and the alert is shown again.
TEST_F(VersionCheck, ForcedUpdateComesBackAfterEveryTap) {
    check(R"({"status":3,"url":"http://u.test/new"})");
    EXPECT_EQ(CheckVersionModel::sharedModel()->tip()->tag(), CheckVersionModel::kForcedUpdateTag);
    EXPECT_EQ(CheckVersionModel::sharedModel()->tip()->message(), "当前版本太低，请前往更新");
    for (std::size_t tap = 1; tap <= 3; ++tap) {
        EXPECT_EQ(driver->alertButtonTitles(), std::vector<std::string>{"是"});
        ASSERT_TRUE(driver->pressAlertButton(0));
        EXPECT_EQ(opened(), tap);
        EXPECT_TRUE(driver->hasAlert()) << "shown again";
    }
    // Neither the fill-in nor the end notification was posted, so the log-in is held for as long
    // as the forced tip stays.
    EXPECT_TRUE(posted->names.empty());
}

TEST_F(VersionCheck, TransportFailureGoesOnOnlyWithANetwork) {
    // The unreachable server takes the "GetVersion Error: " path. The log-in goes on only while
    // networkStatus is nonzero.
    useUnreachableServer();
    check("{}");
    EXPECT_EQ(posted->count("fillInLastLoginData"), 1u);
    posted->names.clear();
    // 0 is read as no network at all, and then nothing is posted.
    user->connection().networkStatus = 0;
    check("{}");
    EXPECT_TRUE(posted->names.empty());
}

TEST_F(VersionCheck, AnUnknownStatusLeavesTheWaitingScreenUsable) {
    // The stored record makes showLoginScreen start an automatic log-in, with the wait view shown
    // and the button disabled. Status 7 must undo both without ever sending "/v2/login".
    const LastLoginRecord record{kStudent.account, crypto::md5Hex(kStudent.password)};
    ASSERT_TRUE(foundation::UserDefaults::standard().setObject(LastLoginRecord::kDefaultsKey, record.pack()));
    showLoginScreen();
    ASSERT_TRUE(login->waitView());
    ASSERT_FALSE(login->loginBtn()->isEnabled());
    check(R"({"status":7})");
    // The 0.4 s lets the screen's delayed updates run before the checks.
    driver->advance(0.4);
    EXPECT_FALSE(login->waitView());
    EXPECT_TRUE(login->loginBtn()->isEnabled());
    EXPECT_TRUE(service.bodies("/v2/login").empty());
}

TEST_F(VersionCheck, DeviceBodyAndItsUploads) {
    const struct {
        const char* build;
        int version;
    } builds[] = {{"205", 205}, {"1.2.3", 1}};
    for (const auto& b : builds) {
        foundation::Bundle::main().setInfoDictionary(
            Value::object({{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", b.build}}));
        const Value body = pushVersion::deviceBody();
        EXPECT_EQ(body["version"], Value(b.version));
        EXPECT_EQ(body["type"], Value(1));
        const Value& data = body["data"];
        EXPECT_EQ(data["systemType"], Value(1));
        EXPECT_EQ(data["version"], Value("2.1"));
        EXPECT_EQ(data["deviceToken"], Value("")) << "no token yet";
        EXPECT_EQ(data["deviceID"], Value(ui::Device::current().identifierForVendor()));
        // 36 characters is the length of a UUID in its text form.
        EXPECT_EQ(data["deviceID"].stringValue().size(), 36u);
        EXPECT_EQ(data["systemVersion"], Value(ui::Screen::main().systemVersion()));
        EXPECT_EQ(data["deviceModel"], Value(Util::getDeviceModel()));
    }

    // The upload after a log-in: its answers only reach the log.
    user->setSsid("ssid-upload-123456");
    // Set so the upload carries a token, unlike the empty one in the device body above.
    user->connection().deviceToken = "ab12cd34";
    const struct {
        const char* answer;
        const char* line;
    } answers[] = {{R"({"status":7})", "pushVersion:ssid不存在"},
                   {R"({"status":-1})", "pushVersion:失败"},
                   {R"({"status":3})", "pushVersion:服务器异常"},
                   {R"({"status":5})", nullptr}};
    for (const auto& a : answers) {
        service.setAnswer("/v2/pushVersion", a.answer);
        logLines.clear();
        pushVersion::applePush();
        settle();
        // No transfer is left open, so every log line for this answer is already in.
        ASSERT_EQ(http->activeTransfers(), 0u);
        EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const std::string& l) {
            return l.rfind("pushVersion Request >>> ", 0) == 0;
        }));
        const bool anyStatusLine = std::any_of(logLines.begin(), logLines.end(), [](const std::string& l) {
            return l.rfind("pushVersion:", 0) == 0;
        });
        if (a.line)
            EXPECT_TRUE(logged(a.line)) << a.answer;
        else
            EXPECT_FALSE(anyStatusLine) << a.answer;
        // The ssid is sent in the body (checked below) but never shown in the log.
        EXPECT_FALSE(anyLogContains("ssid-upload-123456"));
    }
    // back() is the last upload, for the status 5 case. It still carries the session's ssid and
    // token.
    const Value sent = service.bodies("/v2/pushVersion").back();
    EXPECT_EQ(sent["ssid"], Value("ssid-upload-123456"));
    EXPECT_EQ(sent["data"]["deviceToken"], Value("ab12cd34"));

    // The token upload carries the whole device body.
    auto appDelegate = std::make_shared<AppDelegate>();
    // pushToken sends exactly one putToken request, whose body is the whole device body.
    appDelegate->pushToken();
    settle();
    ASSERT_TRUE(service.count("/v2/app/putToken") == 1);
    EXPECT_EQ(service.bodies("/v2/app/putToken").front(), pushVersion::deviceBody());
}

} // namespace
} // namespace login_test

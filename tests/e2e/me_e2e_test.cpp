// The "me" tab against the stand-in over loopback, tried as a new user would: log out and
// find the old session refused; change the password (two "/logout" reach the service), find
// the old password refused and the new one logging in with a working chat; send a feedback
// and find it in the admin's list.

#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "me/MeMainViewController.h"
#include "me/changePswViewController.h"
#include "me/reportViewController.h"
#include "platform/ui/AlertPanel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "tests/support/e2e_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace school;

namespace {

using foundation::Value;

// The app's transport, counting the requests by address on their way out.
class CountingTransport final : public net::HttpTransport {
public:
    explicit CountingTransport(std::shared_ptr<net::HttpTransport> inner) : m_inner(std::move(inner)) {}
    std::size_t count(const std::string& suffix) const {
        std::size_t n = 0;
        for (const auto& url : m_urls)
            n += url.size() >= suffix.size() &&
                 url.compare(url.size() - suffix.size(), suffix.size(), suffix) == 0;
        return n;
    }
    net::HttpTask postJson(const std::string& url, const Value& body, Completion done,
                           net::HttpOptions options = {}) override {
        // The address is recorded before forwarding, so a request counts even if its completion
        // never runs.
        m_urls.push_back(url);
        return m_inner->postJson(url, body, std::move(done), std::move(options));
    }
    net::HttpTask upload(const std::string& url, net::MultipartForm form, Completion done,
                         net::HttpOptions options = {}) override {
        m_urls.push_back(url);
        return m_inner->upload(url, std::move(form), std::move(done), std::move(options));
    }
    net::HttpTask get(const std::string& url, Completion done, net::HttpOptions options = {}) override {
        m_urls.push_back(url);
        return m_inner->get(url, std::move(done), std::move(options));
    }
    net::HttpTask download(const std::string& url, const std::string& path, Completion done,
                           net::HttpOptions options = {}) override {
        m_urls.push_back(url);
        return m_inner->download(url, path, std::move(done), std::move(options));
    }
    // Forwarded unchanged, so anything that asks the wrapper still sees the inner transport's
    // count.
    std::size_t activeTransfers() const override { return m_inner->activeTransfers(); }

private:
    std::shared_ptr<net::HttpTransport> m_inner;
    // Each address sent through any of the four request kinds, in send order. The list is never
    // cleared, so counts add up over a whole test, and changePassword works with differences.
    std::vector<std::string> m_urls;
};

class MeE2E : public school::test::E2ETest {
protected:
    // Installed after the base setup so it wraps whatever transport the environment built.
    // Requests made before this point are not recorded.
    void SetUp() override {
        E2ETest::SetUp();
        transport = std::make_shared<CountingTransport>(env().httpTransport());
        env().setHttpTransport(transport);
    }

    // Null when no panel is frontmost or the frontmost one is not an AlertView.
    std::shared_ptr<ui::AlertView> alert() const {
        return std::dynamic_pointer_cast<ui::AlertView>(ui::AlertPanel::frontmost(*window));
    }
    bool idle() {
        // False if transfers are still running when kWait runs out.
        return loop.runUntil([] { return HttpManager::shared()->activeTransfers() == 0; }, kWait);
    }
    // The texts of the chat messages announced so far.
    std::vector<std::string> received() const {
        std::vector<std::string> out;
        // Each "receivedAMsg" notification heard so far adds its "content" text, in the order
        // heard.
        for (const Value& message : heard("receivedAMsg"))
            out.push_back(message["content"].stringValue());
        return out;
    }
    // The "me" tab, then a row of it.
    std::shared_ptr<MeMainViewController> meTab() {
        auto tabs = mainTabBar();
        if (!tabs) return nullptr;
        tabs->setSelectedIndex(4);
        driver->settle();
        // Null when there is no tab bar yet or the stack's first controller is not a
        // MeMainViewController.
        return std::dynamic_pointer_cast<MeMainViewController>(tabs->mainNav(5)->viewControllers().front());
    }
    bool tapRow(const std::shared_ptr<MeMainViewController>& me, int section, int row) {
        // Scrolls without animation first so the row's cell is laid out before it is fetched and
        // tapped.
        me->funcList()->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::None, false);
        driver->settle();
        const bool tapped = driver->tap(me->funcList()->cellForRowAtIndexPath({section, row}));
        // The tap result is returned only after 0.4 seconds pass, giving the pushed screen or
        // alert time to appear.
        driver->advance(0.4);
        return tapped;
    }
    bool backAtLogIn() {
        // Both must hold at once: the log-in screen on top and the session id cleared.
        return loop.runUntil([&] { return nav->topViewController() == login && user->ssid().empty(); },
                             kWait);
    }
    // What "/GetUserByUid" answers a session id.
    int errFor(const std::string& ssid) {
        Value answer;
        // Goes straight through the shared manager, not through any screen. The body carries the
        // current user's uid, so the caller must make sure it is set.
        HttpManager::shared()->postJson(
            AppConfig::securityServer() + "/GetUserByUid",
            Value::object({{"ssid", ssid}, {"data", Value::object({{"uid", user->identity().uid}})}}),
            [&](const net::HttpResponse& response) { answer = response.json; });
        // -1 marks a timeout. An answer whose json is nil also ends here.
        if (!loop.runUntil([&] { return !answer.isNil(); }, kWait)) return -1;
        return answer["err"].intValue();
    }

    // On the "me" tab's password screen, through its success alert and the forced log-out, back
    // to the log-in screen.
    void changePassword(const std::string& oldPassword, const std::string& newPassword) {
        auto me = meTab();
        ASSERT_TRUE(me);
        ASSERT_TRUE(tapRow(me, 1, 1));
        auto screen =
            std::dynamic_pointer_cast<changePswViewController>(mainTabBar()->mainNav(5)->topViewController());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(driver->tap(screen->oldPswTF()));
        ASSERT_TRUE(driver->type(oldPassword));
        ASSERT_TRUE(driver->tap(screen->NewPswTF()));
        ASSERT_TRUE(driver->type(newPassword));
        ASSERT_TRUE(driver->tap(screen->commitBtn()));
        // The commit acts only after kCheckDelay, so the clock moves by that before the wait for
        // the alert.
        driver->advance(changePswViewController::kCheckDelay);
        ASSERT_TRUE(loop.runUntil([&] { return alert() && alert()->title() == "修改成功"; }, kWait));
        // Taken before the alert is confirmed, so the difference below counts only the log-outs
        // that confirming sets off.
        const std::size_t logoutsBefore = transport->count("/v2/logout");
        ASSERT_TRUE(driver->pressAlertButton("确定"));
        ASSERT_TRUE(backAtLogIn());
        ASSERT_TRUE(idle());
        // Exactly two log-out requests must leave between confirming the alert and going idle.
        EXPECT_EQ(transport->count("/v2/logout") - logoutsBefore, 2u);
        driver->advance(3);
    }

    std::shared_ptr<CountingTransport> transport;
};

TEST_F(MeE2E, LoggingOutFromMeEndsTheSessionAtTheService) {
    logIn("13900000001", "parent01");
    // Saved before logging out, since the log-out clears the session id (backAtLogIn waits for
    // that).
    const std::string oldSsid = user->ssid();
    const std::string uid = user->identity().uid;
    auto me = meTab();
    ASSERT_TRUE(me);
    ASSERT_TRUE(tapRow(me, 4, 0));
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    driver->advance(0.4);
    ASSERT_TRUE(backAtLogIn());
    ASSERT_TRUE(idle());
    // Restored because errFor builds its body from identity().uid, which the log-out may have
    // changed.
    user->identity().uid = uid;
    // The service must answer 30 for the ended session. A timeout would give -1 instead, so a hang
    // fails this differently.
    EXPECT_EQ(errFor(oldSsid), 30);
}

TEST_F(MeE2E, ANewPasswordLogsInAndTheOldOneNoMore) {
    logIn("13900000002", "parent02");
    ASSERT_NO_FATAL_FAILURE(changePassword("parent02", "parent22"));

    // The old password is refused at the screen.
    typeAndTapLogIn("13900000002", "parent02");
    // Waits only for some alert; the log-in screen staying on top is what shows the refusal.
    ASSERT_TRUE(loop.runUntil([&] { return alert() != nullptr; }, kWait));
    EXPECT_EQ(nav->topViewController(), login);
    ASSERT_TRUE(driver->pressAlertButton(0));
    driver->advance(1); // the indicator fades

    // The new one logs in, and a chat message to the user arrives deciphered.
    logIn("13900000002", "parent22");
    ASSERT_TRUE(mainTabBar());
    standin::ChatMessage message;
    message.senderId = 10001;
    // std::stoll throws if the uid is not numeric.
    message.destId = std::stoll(user->identity().uid);
    message.content = "明天见";
    ASSERT_TRUE(service->longConnection()->sendChat(message));
    ASSERT_TRUE(loop.runUntil([&] { return !received().empty(); }, kWait));
    // Comparing with a one-element vector also proves the message arrived exactly once.
    EXPECT_EQ(received(), std::vector<std::string>{"明天见"});
}

// The offline log-in checks the password against the hash the last log-in left: right after a
// change it is the new password's.
TEST_F(MeE2E, AnOfflineLogInRightAfterAChangeTakesTheNewPassword) {
    logIn("13900000003", "parent03");
    ASSERT_NO_FATAL_FAILURE(changePassword("parent03", "parent33"));
    // Status 0 makes the following log-ins take the offline path.
    user->connection().networkStatus = 0;

    typeAndTapLogIn("13900000003", "parent03");
    // A fixed wait rather than a condition, since a refused log-in is seen only by the screen
    // staying where it is.
    driver->advance(3);
    EXPECT_EQ(nav->topViewController(), login) << "the old password is refused offline";

    typeAndTapLogIn("13900000003", "parent33");
    ASSERT_TRUE(loop.runUntil([&] { return mainTabBar() != nullptr; }, kWait));
    // An empty session id shows this log-in did not go through the service.
    EXPECT_TRUE(user->ssid().empty()) << "offline";
}

TEST_F(MeE2E, AFeedbackReachesTheAdminsList) {
    logIn("202301010001", "stu0101");
    auto me = meTab();
    ASSERT_TRUE(me);
    ASSERT_TRUE(tapRow(me, 2, 1)); // about
    ASSERT_TRUE(driver->tap("'反馈'"));
    driver->advance(0.4);
    auto form =
        std::dynamic_pointer_cast<reportViewController>(mainTabBar()->mainNav(5)->topViewController());
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver->tap(form->textfield()));
    ASSERT_TRUE(driver->type("作业提醒能再早一点吗"));
    ASSERT_TRUE(driver->tap(form->button()));
    driver->advance(reportViewController::kSendDelay);
    // Both delays pass in order before the form is expected to leave the stack.
    driver->advance(reportViewController::kReportDelay);
    // Compares with the form held above, so any other controller on top counts as the form having
    // left.
    ASSERT_TRUE(loop.runUntil([&] { return mainTabBar()->mainNav(5)->topViewController() != form; }, kWait));

    Value list;
    net::HttpOptions options;
    // The admin port needs this token header.
    options.headers.push_back({"X-Admin-Token", service->adminToken()});
    HttpManager::shared()->postJson(
        "http://127.0.0.1:" + std::to_string(service->ports().admin) + "/admin/feedback", Value::object({}),
        [&](const net::HttpResponse& response) { list = response.json["list"]; }, options);
    ASSERT_TRUE(loop.runUntil([&] { return !list.isNil(); }, kWait));
    // Exactly one entry, so the list must hold this feedback alone.
    ASSERT_EQ(list.items().size(), 1u);
    EXPECT_EQ(list.items()[0]["account"], Value("202301010001"));
    EXPECT_EQ(list.items()[0]["content"], Value("作业提醒能再早一点吗"));
    // Only the hash's length, 32 characters, is checked, not its value.
    EXPECT_EQ(list.items()[0]["hash"].stringValue().size(), 32u);
}

} // namespace

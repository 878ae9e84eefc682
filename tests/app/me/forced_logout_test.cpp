// The forced log-out after a change of password, against the shell's log-out: on every road
// (the "/logout" answer, its failure, no network) and whether or not a log-in is marked as
// running, the user ends at the log-in screen; a silent re-login answered after the log-out
// does not bring the session back.

#include "me/ForcedLogOut.h"
#include "me/MeMainViewController.h"
#include "platform/ui/TableView.h"
#include "tests/support/login_fixture.h"

namespace me_test {
namespace {

using namespace login_test;

class ForcedLogOut : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        foundation::NotificationCenter::defaultCenter().addObserver(
            observer, "LogOut", [this](const foundation::Notification&) {
                logInFlagAtLogOut.push_back(user->connection().isLogining);
            });
    }
    void logIn() {
        showLoginScreen();
        manualLogin(kParent);
        ASSERT_TRUE(mainTabBar());
        http->clearRequests();
        logInFlagAtLogOut.clear();
    }
    bool atLogInScreen() const { return nav->topViewController() == login && user->ssid().empty(); }

    std::shared_ptr<int> observer = std::make_shared<int>(0);
    std::vector<bool> logInFlagAtLogOut;
};

TEST_F(ForcedLogOut, EveryRoadEndsAtTheLogInScreen) {
    enum class Road { Answered, Failed, Offline };
    const auto inner = http->responder();
    for (const Road road : {Road::Answered, Road::Failed, Road::Offline}) {
        for (const bool loggingIn : {false, true}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(road)) + (loggingIn ? " while logging in" : ""));
            http->setResponder(inner);
            logIn();
            if (road == Road::Failed)
                http->setResponder([inner](const net::FakeHttpTransport::Request& r) {
                    return r.path() == "/v2/logout" ? net::FakeHttpTransport::transportFailure() : inner(r);
                });
            if (road == Road::Offline) user->connection().networkStatus = 0;
            // A silent re-login marked as running would make the log-out handler refuse.
            user->connection().isLogining = loggingIn;

            forcedLogOut();
            settle();
            driver->advance(0.4);
            EXPECT_EQ(logInFlagAtLogOut, std::vector<bool>{false});
            EXPECT_TRUE(atLogInScreen());
            EXPECT_EQ(toastsOn(*window), std::vector<std::string>{"已退出登录"});
            // Ours and the log-out handler's when the network is there.
            EXPECT_EQ(http->count("/v2/logout"), road == Road::Offline ? 0u : 2u);
            driver->advance(3);
            user->connection().networkStatus = 2;
        }
    }
}

TEST_F(ForcedLogOut, ALateReLoginAnswerDoesNotBringTheSessionBack) {
    logIn();
    http->hold("/v2/login");
    login->reLogin();
    ASSERT_TRUE(user->connection().isLogining);
    forcedLogOut();
    settle();
    driver->advance(0.4);
    ASSERT_TRUE(atLogInScreen());

    http->release();
    settle();
    EXPECT_TRUE(user->ssid().empty());
    EXPECT_FALSE(user->connection().isLogining) << "a new log-in is not refused";
    EXPECT_EQ(http->count("/v2/login"), 1u);
}

TEST_F(ForcedLogOut, TheMeTabsConfirmationLogsOutToTheLogInScreen) {
    logIn();
    auto tabs = mainTabBar();
    tabs->setSelectedIndex(4);
    settle();
    auto me = std::dynamic_pointer_cast<MeMainViewController>(tabs->mainNav(5)->topViewController());
    ASSERT_TRUE(me);
    auto& table = *me->funcList();
    table.scrollToRowAtIndexPath({4, 0}, ui::TableViewScrollPosition::None, false);
    settle();
    ASSERT_TRUE(tap(table.cellForRowAtIndexPath({4, 0})));
    ASSERT_TRUE(driver->pressAlertButton("确定"));
    driver->advance(0.4);
    EXPECT_EQ(logInFlagAtLogOut, std::vector<bool>{false});
    EXPECT_TRUE(atLogInScreen());
    EXPECT_EQ(toastsOn(*window), std::vector<std::string>{"已退出登录"});
    EXPECT_EQ(http->count("/v2/logout"), 1u);
}

} // namespace
} // namespace me_test

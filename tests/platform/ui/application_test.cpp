/*
 * Drives the shared application through its life-cycle calls, URL opening, badge number and
 * notification permission, while a delegate logs the calls that reach it. The expected log shows
 * which transitions send more than one call and which send none, and the later tests show what
 * openURL records, how the badge number is clamped, and that reset() brings the permission and the
 * recorded telephone URLs back to their starting state.
 */
#include "tests/support/ui_fixture.h"

using namespace ui;

namespace {
struct Delegate : ApplicationDelegate {
    std::vector<std::string> log;
    bool didFinishLaunching(Application&, const foundation::Value&) override {
        log.push_back("launch");
        return true;
    }
    void willResignActive(Application&) override { log.push_back("resign"); }
    void didEnterBackground(Application&) override { log.push_back("background"); }
    void willEnterForeground(Application&) override { log.push_back("foreground"); }
    void didBecomeActive(Application&) override { log.push_back("active"); }
};
} // namespace

TEST_F(UiTest, ApplicationLifeCycleRunsInThePlatformsOrder) {
    auto delegate = std::make_shared<Delegate>();
    auto& app = Application::shared();
    app.setDelegate(delegate);
    // Launching sends both the launch call and the becoming-active call.
    app.launch();
    app.enterBackground();
    // The app is already in the background, so this call adds nothing to the log.
    app.enterBackground();
    // Coming back to the foreground makes the app active again too.
    app.enterForeground();
    app.resignActive();
    app.becomeActive();
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"launch", "active", "resign", "background",
                                                       "foreground", "active", "resign", "active"}));
    // After launch the fixture's window is the key window.
    EXPECT_EQ(app.keyWindow(), window.get());
}

TEST_F(UiTest, OpenURLAcceptsWebAddressesOnly) {
    auto& app = Application::shared();
    EXPECT_TRUE(app.openURL("https://example.org/a"));
    EXPECT_TRUE(app.openURL("http://example.org/b"));
    // Only http and https are accepted, and openedURLs() records only the accepted ones.
    EXPECT_FALSE(app.openURL("tel:123"));
    EXPECT_FALSE(app.openURL("file:///etc/passwd"));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.org/a", "http://example.org/b"}));
    // A negative badge number is stored as 0.
    app.setApplicationIconBadgeNumber(-3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);
}

TEST_F(UiTest, NotificationPermissionIsSetLikeTheSystemSettingsAndResetToAllowed) {
    auto& app = Application::shared();
    EXPECT_EQ(app.currentUserNotificationTypes(), UserNotificationType::All);
    app.setUserNotificationTypes(UserNotificationType::None);
    EXPECT_EQ(app.currentUserNotificationTypes(), UserNotificationType::None);
    // The telephone call accepts only tel URLs.
    EXPECT_FALSE(app.openTelephoneURL("http://example.org"));
    EXPECT_TRUE(app.openTelephoneURL("tel:110"));
    // reset() sets the permission back to All and empties the recorded telephone URLs.
    app.reset();
    EXPECT_EQ(app.currentUserNotificationTypes(), UserNotificationType::All);
    EXPECT_TRUE(app.telephoneURLs().empty());
}

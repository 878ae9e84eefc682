#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Window;
class Application;

// The program's answers to the application's life-cycle events.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application& /*app*/, const foundation::Value& /*options*/) {
        return true;
    }
    virtual void willResignActive(Application& /*app*/) {}
    virtual void didEnterBackground(Application& /*app*/) {}
    virtual void willEnterForeground(Application& /*app*/) {}
    virtual void didBecomeActive(Application& /*app*/) {}
    virtual void willTerminate(Application& /*app*/) {}
};

enum class ApplicationState { Active, Inactive, Background };

// The kinds of notification the user lets this application show, as the system settings
// hold them; none at all means notifications are off.
namespace UserNotificationType {
enum : unsigned { None = 0, Badge = 1 << 0, Sound = 1 << 1, Alert = 1 << 2, All = Badge | Sound | Alert };
}

// The one application of the process: its delegate, key window, icon badge and the
// addresses it was asked to open (recorded, so tests and the command front-end can see
// them). The life-cycle calls are made by the program's main and by tests.
class Application {
public:
    // The current one (core::Current): the process's, or the one an environment installed.
    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return m_delegate; }

    Window* keyWindow() const;
    std::shared_ptr<Window> keyWindowShared() const { return m_keyWindow.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window) { m_keyWindow = window; }

    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number) { m_badge = number < 0 ? 0 : number; }

    // Opens http and https addresses only (recorded); anything else is refused.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }

    // A "tel:" address handed to the system, which asks the user before it dials; recorded,
    // since there is no telephone here. Anything else is refused.
    bool openTelephoneURL(const std::string& url);
    const std::vector<std::string>& telephoneURLs() const { return m_telephoneURLs; }

    // What the system settings allow this application to notify with. Tests and the command
    // front end set it, as a person would in the settings.
    unsigned currentUserNotificationTypes() const { return m_notificationTypes; }
    void setUserNotificationTypes(unsigned types) { m_notificationTypes = types; }

    void registerForRemoteNotifications() { m_registeredForRemoteNotifications = true; }
    bool isRegisteredForRemoteNotifications() const { return m_registeredForRemoteNotifications; }
    // The status bar's height when shown, in points.
    static constexpr double kStatusBarHeight = 20;
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }

    ApplicationState state() const { return m_state; }

    // --- Life cycle, in the platform's order.
    bool launch(const foundation::Value& options = {});
    // Active -> inactive -> background.
    void resignActive();
    void enterBackground();
    // Background -> inactive -> active.
    void enterForeground();
    void becomeActive();
    void terminate();

    // Back to a fresh, unlaunched application (between tests): no delegate, no key
    // window, badge 0, nothing opened or dialled, every notification allowed, keyboard
    // down, no first responder.
    void reset();

private:
    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::weak_ptr<Window> m_keyWindow;
    int m_badge = 0;
    std::vector<std::string> m_openedURLs;
    std::vector<std::string> m_telephoneURLs;
    unsigned m_notificationTypes = UserNotificationType::All;
    bool m_registeredForRemoteNotifications = false;
    bool m_statusBarHidden = false;
    ApplicationState m_state = ApplicationState::Inactive;
};

} // namespace ui

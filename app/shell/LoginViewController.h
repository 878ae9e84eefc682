#pragma once

#include "common/session/Observe.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpResponse.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class ImageView;
class Label;
class ProgressHUD;
} // namespace ui

namespace school {

class HtmlGuaidOverlay;
struct AuthenticationAnswer;
class MainTabBarViewController;

// The first screen: account and password, the scan button that fills the account from a
// QR code, the log-in button, the log-in problem page and the sign-up entry. Behind the
// button it runs the log-in road: automatically from the last log-in record, by hand, or
// after the version check; online against the security server or, without a network,
// offline against the account map and the UserInfo row. It lives for the whole run as the
// root of the window's navigation controller, with the main tab bar pushed on top of it,
// so it also judges the long connection's authentication answer for the whole session.
//
// The password is turned into its MD5 hex digest as soon as a log-in starts; the session
// and the last log-in record keep only that digest. A password field filled from the
// record holds a stand-in text until the user edits it (any edit starts it anew).
class LoginViewController : public ui::ViewController,
                            public ui::ActionSheetDelegate,
                            public ui::TextFieldDelegate {
public:
    static constexpr double kPerformLoginDelay = 0.5;
    static constexpr double kKeyboardLift = 130;
    static constexpr int kSignUpSheetTag = 10;
    // What the password field holds while it stands for the remembered digest.
    static constexpr const char* kRememberedPasswordText = "********";

    LoginViewController();
    ~LoginViewController() override;

    // --- Screen
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const ui::Touches& touches) override;

    void setBackGroundImage();
    void initMainView();
    void waitViewShow();
    void waitViewHide();
    // Enables the log-in button when both fields hold text.
    void textFieldDidChange();
    void keyboardShow(const foundation::Notification& notification);
    void keyboardHide(const foundation::Notification& notification);
    void gotoTwoDimensional();
    void loginScanWithType(const std::string& type);
    void goToRegView();
    void retrievePassword();

    void willPresentActionSheet(ui::ActionSheet& actionSheet) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
    bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                         const std::string& replacement) override;

    // --- Log-in road
    void fillInLastLoginData();
    void startLogin();
    void beforePerformLogin();
    void performLogin();
    bool isPasswordCorrect();
    void getAccountInfo();
    void openDatabase();
    void createDBTable();
    void selectUnreadMsg();
    void loadIconDic();
    void loadCoverDic();
    void didConnectToHost();
    void Authentication(const AuthenticationAnswer& answer);
    void reLogin();

    // --- The guide page's side: while a guide page shows, a completed log-in waits for its
    // end; whichever comes last pushes the main tab bar.
    bool isPush() const { return m_isPush; }
    bool isHtmlEnd() const { return m_isHtmlEnd; }
    void setIsHtmlEnd(bool ended) { m_isHtmlEnd = ended; }
    // The guide page has ended: pushes the main tab bar when the log-in has completed.
    void guidePageDidEnd();
    // "306loginedSomewhere" or "relogin" while a log-in waits for its main tab bar: kept,
    // and handed to the main tab bar when it comes (a log-in elsewhere outranks an expiry).
    void sessionEventBeforeMainTabBar(const std::string& name);
    const std::string& pendingSessionEvent() const { return m_pendingSessionEvent; }
    bool canLogin() const { return m_canLogin; }

    // --- Views
    const std::shared_ptr<ui::TextField>& account() const { return m_account; }
    const std::shared_ptr<ui::TextField>& password() const { return m_password; }
    const std::shared_ptr<ui::Button>& loginBtn() const { return m_loginBtn; }
    const std::shared_ptr<ui::ProgressHUD>& waitView() const { return m_waitView; }

    // The background picture for a screen of that size: "7-2.png" ... "7-6.png", "7-0.png".
    static std::string backgroundImageName(double width, double height);

private:
    // remembered: the digest sent was the remembered one, not that of a password just typed.
    void loginAnswered(const net::HttpResponse& response, const std::string& account,
                       const std::string& digest, bool remembered);
    // uid: the user whose record was asked for.
    void accountInfoAnswered(const net::HttpResponse& response, const std::string& uid);
    void reLoginAnswered(const net::HttpResponse& response, std::uint64_t logoutCountAtStart);
    void offlineLogin(const std::string& accountText, const std::string& digest);
    void loginFailedWithAlert(const std::string& message);
    // The log-in has completed: the main tab bar comes now, or at the guide page's end.
    void completeLogin();
    void pushMainTabBar();
    bool showsMainTabBar() const;
    // The digest of what the password field stands for.
    std::string passwordDigest() const;
    void observeFillInLastLoginData();
    void toast(const std::string& message);
    void toast(const std::string& message, double duration, const char* position);

    std::shared_ptr<ui::ImageView> m_background;
    std::shared_ptr<ui::TextField> m_account;
    std::shared_ptr<ui::TextField> m_password;
    std::shared_ptr<ui::Button> m_loginBtn;
    std::shared_ptr<ui::Button> m_scanBtn;
    std::shared_ptr<ui::Button> m_problemBtn;
    std::shared_ptr<ui::Button> m_signUpBtn;
    std::shared_ptr<ui::ProgressHUD> m_waitView;
    // The guide page shown over the screen at start, when one is due.
    std::shared_ptr<HtmlGuaidOverlay> m_guide;
    Subscription m_authentication;

    bool m_isPush = false;
    bool m_isHtmlEnd = true;
    bool m_canLogin = false;
    bool m_observesDidConnectToHost = false;
    // The remembered digest the password field stands for, until the field is edited.
    std::optional<std::string> m_rememberedDigest;
    // The digest isPasswordCorrect checks, while an offline log-in runs.
    std::string m_pendingOfflineDigest;
    // The main tab bar this screen pushed, while it lives: a second completion of the same
    // log-in (offline, then online) does not push another.
    std::weak_ptr<MainTabBarViewController> m_mainTabBar;
    // From a session id of "/login" to the push of the main tab bar.
    bool m_awaitsMainTabBar = false;
    std::string m_pendingSessionEvent;
};

} // namespace school

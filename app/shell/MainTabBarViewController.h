#pragma once

#include "common/widgets/KRTabBarController.h"
#include "platform/net/HttpResponse.h"
#include "platform/net/SocketClient.h"
#include "shell/ReloginGuard.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace core {
class Timer;
}

namespace school {

class mainNavViewController;

// The screen of a logged-in user: five tabs, each a navigation stack, in the order message
// home, chat, apps (the raised centre tab), circle and "me". Pushed over the log-in screen
// when a log-in completes; when it loads it completes the log-in (database, UserInfo row,
// the user's files, the last log-in record, emoticons). It carries out the log-out for
// every cause ("LogOut", a log-in of the same account elsewhere, a password changed
// elsewhere) and its own silent re-login each time the session ends ("relogin").
class MainTabBarViewController : public KRTabBarController {
public:
    MainTabBarViewController();
    ~MainTabBarViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Keeps {"account", "password" (the digest)} under the user default "lastLogin".
    void lastLogin();
    // On "306loginedSomewhere": the log-out of a session taken over elsewhere.
    void loginedSomewhere();
    // On "relogin" (the session ended): a silent re-login, at once or, while the guard holds
    // it back, once the guard allows; one without an answer is tried again until answered. A
    // refused one logs out: with the toast of the password's, else with the log-in's alert.
    void beingLoginedSomewhere();
    void relogin();
    // A silent re-login refused for the password ("passwordChangedElsewhere"): the log-out of
    // a session that cannot come back without the user, with its own word.
    void passwordChangedElsewhere();
    // On "LogOut": refused while a log-in is running; otherwise tells the server, clears the
    // session, closes the database, drops the connection and returns to the log-in screen.
    void onLogOut();
    void doLogOutAction();
    // The emoticons of the package's "Emoji.data" into the session.
    void loadEmoticons();

    // Forwarding twins of the per-user database operations.
    void dataBase();
    void createDBTable();
    void insertData();
    void seleceLastMsgId();
    void loadUserSetting();
    void loadGroupInfoDic();
    void loadUidXmInfoDic();
    void loadUidNickInfoDic();
    void loadAppInfoDic();
    void loadFriendList();

    bool isSomeWhere() const { return m_isSomeWhere; }
    const std::string& tmpSsid() const { return m_tmpSsid; }
    const std::shared_ptr<mainNavViewController>& mainNav(int number) const;

    static constexpr double kLogOutToastDuration = 2.0;
    static constexpr const char* kLoginedSomewhereMessage = "帐号已在其他地方登录";
    static constexpr const char* kPasswordChangedMessage = "密码已修改，请重新登录";
    // Views over the key window with this tag (the full-screen photo browser) go at log-out.
    static constexpr int kPhotoBrowserTag = 1000;

private:
    void reloginAnswered(const net::HttpResponse& response, std::uint64_t logoutCountAtStart);
    // A timer for the kept re-login, when the guard keeps one.
    void scheduleKeptRelogin();
    // The log-out of a session ended from elsewhere, toasted at the bottom with the message
    // (none: the refusal's alert tells it).
    void logOutFromElsewhere(const char* message);

    std::shared_ptr<mainNavViewController> m_mainNav1;
    std::shared_ptr<mainNavViewController> m_mainNav2;
    std::shared_ptr<mainNavViewController> m_mainNav3;
    std::shared_ptr<mainNavViewController> m_mainNav4;
    std::shared_ptr<mainNavViewController> m_mainNav5;
    std::shared_ptr<net::SocketClient> m_socket;
    bool m_isSomeWhere = false;
    // The toast of a log-out caused elsewhere; none for the user's own.
    const char* m_elsewhereMessage = nullptr;
    // The log-in alert's message of a re-login refused but for the password, shown instead.
    std::optional<std::string> m_refusalMessage;
    std::string m_tmpSsid;
    ReloginGuard m_reloginGuard;
    std::shared_ptr<core::Timer> m_keptRelogin;
};

} // namespace school

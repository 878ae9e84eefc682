// The log-in road of LoginViewController: automatic, manual and offline log-in, the
// user's record, the socket authentication answer and the screen's silent re-login.

#include "common/environment/AppEnvironment.h"
#include "common/longconn/SocketCodes.h"
#include "common/longconn/StringMd5.h"
#include "common/requests/GetUserByUidRequest.h"
#include "common/requests/LoginRequest.h"
#include "common/security/PasswordHash.h"
#include "common/session/Notifications.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/PasswordHashWriter.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/TextHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "shell/LastLoginRecord.h"
#include "shell/LoginRefusal.h"
#include "shell/LoginViewController.h"
#include "shell/MainTabBarViewController.h"
#include "shell/pushVersion.h"

#include <algorithm>
#include <utility>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

void announce(const char* name) {
    foundation::NotificationCenter::defaultCenter().post(name);
}

// The platform's white space and line ends at both ends.
std::string trimmed(const std::string& text) {
    constexpr const char* kBlank = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

// Loads a device-wide map (user id to picture key) into the session, or makes it empty.
void loadMap(const char* fileName, std::string& path, Value& map) {
    path = format("%@/%@", foundation::Paths::documentsDirectory(), fileName);
    if (foundation::FileManager::exists(path)) {
        auto read = foundation::PropertyList::readFile(path);
        map = read && read->isDictionary() ? std::move(read).value() : Value(foundation::Dictionary{});
        return;
    }
    map = Value(foundation::Dictionary{});
    // A cache of the service's picture keys: not flushed.
    if (auto status =
            foundation::PropertyList::writeFile(path, map, foundation::PropertyList::Format::Xml, 0644,
                                                foundation::FileManager::Durability::Unsynced);
        !status)
        core::Log::line(status.error().message);
}

void writeAccountMap(UserData& user) {
    if (user.paths().AccountUidInfoDicPath.empty()) return;
    if (auto status = foundation::PropertyList::writeFile(user.paths().AccountUidInfoDicPath,
                                                          user.contacts().AccountUidInfoDic);
        !status)
        core::Log::line(status.error().message);
}

// Sums the counts of a map of unread counts as 32-bit integers, into the counter it mirrors.
// The sum wraps around as a 32-bit one does, in unsigned arithmetic: large or damaged counts
// must not overflow a signed int.
void sumInto(const Value& map, std::uint64_t& counter) {
    std::uint32_t sum = 0;
    for (const auto& [key, value] : map.dict()) {
        sum += static_cast<std::uint32_t>(value.intValue());
        counter = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(sum)));
    }
}

} // namespace

void LoginViewController::loadIconDic() {
    auto user = Util::getCurrentUserInfo();
    loadMap("icon_uid.plist", user->paths().chatPersonIconPath, user->contacts().chatPersonIconDic);
}

void LoginViewController::loadCoverDic() {
    auto user = Util::getCurrentUserInfo();
    loadMap("cover_uid.plist", user->paths().chatPersonCoverPath, user->contacts().chatPersonCoverImgDic);
}

void LoginViewController::fillInLastLoginData() {
    const foundation::Data stored =
        foundation::UserDefaults::standard().dataForKey(LastLoginRecord::kDefaultsKey);
    if (stored.empty()) return;
    const auto record = LastLoginRecord::unpack(stored);
    if (!record) {
        core::Log::line("lastLogin data not readable");
        return;
    }
    // The digest is a credential: masked in this line and every later one.
    core::Log::addSecret(record->passwordDigest);
    core::Log::line(format("Loaded lastLogin data: %@", record->dictionary()));

    m_account->setText(record->account);
    if (record->passwordDigest.empty()) {
        // Nothing to log in with: the account is filled in and the user goes on by hand.
        m_rememberedDigest.reset();
        m_password->setText("");
        textFieldDidChange();
        return;
    }
    m_rememberedDigest = record->passwordDigest;
    m_password->setText(kRememberedPasswordText);
    waitViewShow();
    m_loginBtn->setEnabled(false);
    // Offline at once; online the version check's "fillInLastLoginData" goes on.
    if (Util::getCurrentUserInfo()->connection().networkStatus == 0) performLogin();
}

void LoginViewController::startLogin() {
    core::Log::line("开始登录请求");
    if (!m_account->text().empty() && !m_password->text().empty()) performLogin();
}

void LoginViewController::beforePerformLogin() {
    m_account->resignFirstResponder();
    m_password->resignFirstResponder();
    waitViewShow();
    m_loginBtn->setEnabled(false);
    std::weak_ptr<LoginViewController> weak = sharedAs<LoginViewController>();
    core::performAfter(shared_from_this(), core::seconds(kPerformLoginDelay), [weak] {
        if (auto self = weak.lock()) self->performLogin();
    });
}

std::string LoginViewController::passwordDigest() const {
    if (m_rememberedDigest) return *m_rememberedDigest;
    return md5HexDigest(m_password->text());
}

void LoginViewController::performLogin() {
    auto user = Util::getCurrentUserInfo();
    m_awaitsMainTabBar = false;
    m_pendingSessionEvent.clear();
    const std::string accountText = trimmed(m_account->text());
    m_account->setText(accountText);
    if (accountText.empty() || m_password->text().empty()) {
        core::Log::line("登录数据不合法，取消自动登录操作");
        toast("帐号或密码为空");
        user->connection().isLogining = false;
        m_loginBtn->setEnabled(true);
        waitViewHide();
        return;
    }
    // From here on only the digest of the password travels or is kept.
    const std::string digest = passwordDigest();
    core::Log::addSecret(digest);

    if (user->connection().networkStatus == 0) {
        offlineLogin(accountText, digest);
        return;
    }
    send(LoginRequest{accountText, digest},
         net::weakCompletion(sharedAs<LoginViewController>(),
                             [accountText, digest, remembered = m_rememberedDigest.has_value()](
                                 LoginViewController& self, const net::HttpResponse& response) {
                                 self.loginAnswered(response, accountText, digest, remembered);
                             }));
}

void LoginViewController::offlineLogin(const std::string& accountText, const std::string& digest) {
    auto user = Util::getCurrentUserInfo();
    core::Log::line("当前无法联网，则执行离线登录操作");
    user->identity().account = accountText;
    const Value& mapped = user->contacts().AccountUidInfoDic[accountText];
    if (mapped.isNil()) {
        core::Log::line("离线登录失败");
        user->connection().isLogining = false;
        waitViewHide();
        toast("帐号不存在");
        m_loginBtn->setEnabled(true);
        return;
    }
    user->identity().uid = mapped.stringValue();
    core::Log::line(format("离线登录，当前用户id:%@", user->identity().uid));
    core::Log::line(format("%@,%@", user->identity().nickname, user->identity().xm));
    openDatabase();

    // Checked against the salted hash of the digest kept in UserInfo.
    m_pendingOfflineDigest = digest;
    const bool correct = isPasswordCorrect();
    m_pendingOfflineDigest.clear();
    if (!correct) {
        waitViewHide();
        toast("帐号或密码错误！");
        m_loginBtn->setEnabled(true);
        return;
    }
    core::Log::line("密码正确，进入主界面");
    user->setPassword(digest);
    m_loginBtn->setEnabled(true);
    user->connection().isLogining = false;
    user->setIcon(user->contacts().chatPersonIconDic[user->identity().uid].stringValue());
    user->setCoverImag(user->contacts().chatPersonCoverImgDic[user->identity().uid].stringValue());
    waitViewHide();
    completeLogin();
}

bool LoginViewController::isPasswordCorrect() {
    auto user = Util::getCurrentUserInfo();
    if (!user->db) return false;
    // A hash still being made (a password changed just before) must be in the row first.
    AppEnvironment::current().instance<PasswordHashWriter>()->finish();
    auto rows = user->db->query("SELECT * FROM UserInfo");
    if (!rows || rows->empty()) return false;
    std::string stored;
    for (const Value& row : *rows) {
        user->identity().utype = row["utype"];
        user->identity().xm = row["xm"].stringValue();
        user->setIcon(row["icon"].stringValue());
        user->identity().sjhm = row["sjhm"].stringValue();
        user->identity().xbm = row["xbm"].stringValue();
        user->identity().nickname = row["nickname"].stringValue();
        stored = row["pwd"].stringValue();
    }
    return PasswordHash::verify(m_pendingOfflineDigest, stored);
}

void LoginViewController::loginFailedWithAlert(const std::string& message) {
    LoginRefusal::show(message);
    waitViewHide();
    m_loginBtn->setEnabled(true);
}

void LoginViewController::loginAnswered(const net::HttpResponse& response, const std::string& accountText,
                                        const std::string& digest, bool remembered) {
    auto user = Util::getCurrentUserInfo();
    if (!response.ok()) {
        core::Log::line(format("Login Error: %@", response.error));
        toast("登录失败，请重试", 2.0, "center");
        user->connection().isLogining = false;
        m_loginBtn->setEnabled(true);
        waitViewHide();
        return;
    }
    user->connection().isLogining = true;
    const auto answer = LoginRequest::read(response.json);
    if (!answer || answer->state != 0) {
        loginFailedWithAlert(LoginRefusal::message(answer, remembered));
        return;
    }
    core::Log::line("登录成功");
    // Events of an earlier session are not this one's.
    m_awaitsMainTabBar = true;
    m_pendingSessionEvent.clear();
    user->setSsid(answer->ssid);
    user->identity().uid = answer->uid;
    user->connection().didLogin = true;
    user->identity().account = accountText;
    user->setPassword(digest);
    // The account map is the one file of the log-in a lost write would cost the user (the
    // offline log-in): flushed to disk, and only when it changes.
    if (!(user->contacts().AccountUidInfoDic[accountText] == Value(answer->uid))) {
        user->contacts().AccountUidInfoDic.set(accountText, answer->uid);
        writeAccountMap(*user);
    }
    openDatabase();
    createDBTable();
    getAccountInfo();
    pushVersion::applePush();
}

void LoginViewController::openDatabase() {
    UserDatabase database(Util::getCurrentUserInfo());
    if (database.dataBase(UserDatabase::Opener::Login)) selectUnreadMsg();
}

void LoginViewController::createDBTable() {
    UserDatabase(Util::getCurrentUserInfo()).createDBTable();
}

void LoginViewController::selectUnreadMsg() {
    auto user = Util::getCurrentUserInfo();
    if (!user->db) return;
    UnreadCounts(user).load();
    if (auto rows = user->db->query("SELECT * FROM UnreadPullMsg DESC")) {
        for (const Value& row : *rows)
            user->unread().uRdHnt.set(row["msgid"].stringValue(), numberWithString(row["account"]));
    }
    sumInto(user->unread().uRdHnt, user->unread().unReadPullCount);
}

void LoginViewController::getAccountInfo() {
    auto user = Util::getCurrentUserInfo();
    send(GetUserByUidRequest{user->ssid(), user->identity().uid},
         net::weakCompletion(
             sharedAs<LoginViewController>(),
             [uid = user->identity().uid](LoginViewController& self, const net::HttpResponse& r) {
                 self.accountInfoAnswered(r, uid);
             }));
    if (!user->connection().isOnline) {
        core::Log::line("socket是未连接状态，发送重连通知");
        if (!m_observesDidConnectToHost) {
            m_observesDidConnectToHost = true;
            std::weak_ptr<LoginViewController> weak = sharedAs<LoginViewController>();
            foundation::NotificationCenter::defaultCenter().addObserver(
                shared_from_this(), Notifications::kDidConnectToHost,
                [weak](const foundation::Notification&) {
                    if (auto self = weak.lock()) self->didConnectToHost();
                });
        }
        announce(Notifications::kReconnectSocket);
    } else {
        core::Log::line("socket是已连接状态");
    }
}

void LoginViewController::accountInfoAnswered(const net::HttpResponse& response, const std::string& uid) {
    auto user = Util::getCurrentUserInfo();
    if (!response.ok()) core::Log::line(format("GetUserByUid Error: %@", response.error));
    const auto answer = GetUserByUidRequest::read(response.json);
    // The user id names the user's folder and keys every row: a record of another user
    // is refused like a failed one.
    const bool otherUser = answer && answer->err == 0 && answer->uid != uid;
    if (otherUser) core::Log::line("GetUserByUid Error: the record is not the logged-in user's");
    // An answer without "err", or a record without its user id, is no record either.
    if (!response.ok() || !answer || answer->err != 0 || otherUser) {
        m_awaitsMainTabBar = false;
        m_pendingSessionEvent.clear();
        waitViewHide();
        m_loginBtn->setEnabled(true);
        toast("获取用户信息失败", 2.0, "center");
        return;
    }
    user->identity().sjhm = answer->sjhm;
    user->identity().uid = answer->uid;
    user->identity().xbm = answer->xbm;
    user->identity().nickname = answer->nick;
    user->identity().xm = answer->xm;
    user->setIcon(answer->icon.value_or(""));
    user->setCoverImag(answer->topIcon.value_or(""));
    Util::setIconKey(answer->icon ? Value(*answer->icon) : Value(), Value(answer->uid));
    if (answer->topIcon) Util::setCoverKey(Value(*answer->topIcon), Value(answer->uid));
    user->identity().utype = answer->utype;
    m_loginBtn->setEnabled(true);
    waitViewHide();
    completeLogin();
}

void LoginViewController::completeLogin() {
    m_isPush = true;
    if (m_isHtmlEnd) pushMainTabBar();
}

void LoginViewController::guidePageDidEnd() {
    m_isHtmlEnd = true;
    if (m_isPush) pushMainTabBar();
}

bool LoginViewController::showsMainTabBar() const {
    auto nav = navigationController();
    auto shown = m_mainTabBar.lock();
    if (!nav || !shown) return false;
    const auto& stack = nav->viewControllers();
    return std::find(stack.begin(), stack.end(), shown) != stack.end();
}

void LoginViewController::pushMainTabBar() {
    auto nav = navigationController();
    if (!nav) return;
    // One main tab bar per log-in: an offline log-in followed by the online one (or a guide
    // page that ended in between) finds it already there, and it heard the session itself.
    if (showsMainTabBar()) {
        m_awaitsMainTabBar = false;
        return;
    }
    auto tabBar = std::make_shared<MainTabBarViewController>();
    m_mainTabBar = tabBar;
    nav->pushViewController(tabBar, true);

    m_awaitsMainTabBar = false;
    const std::string event = std::exchange(m_pendingSessionEvent, {});
    if (event.empty()) return;
    // What the session heard before the tab bar observed it, handled now that it does.
    tabBar->view();
    if (event == Notifications::kLoginedSomewhere)
        tabBar->loginedSomewhere();
    else
        tabBar->beingLoginedSomewhere();
}

void LoginViewController::sessionEventBeforeMainTabBar(const std::string& name) {
    if (!m_awaitsMainTabBar || showsMainTabBar()) return;
    core::Log::line(foundation::format("%@ before the main tab bar: kept for it", name));
    if (m_pendingSessionEvent != Notifications::kLoginedSomewhere) m_pendingSessionEvent = name;
}

void LoginViewController::didConnectToHost() {
    core::Log::line("LoginViewController didConnectToHost");
}

void LoginViewController::Authentication(const AuthenticationAnswer& answer) {
    switch (answer.err) {
    case SocketErr::kPushed:
        break;
    case SocketErr::kAnswered:
        core::Log::line("认证成功");
        announce(Notifications::kReloadUnreadMsg);
        break;
    default:
        core::Log::line("认证失败");
        reLogin();
        break;
    }
}

void LoginViewController::reLogin() {
    auto user = Util::getCurrentUserInfo();
    if (user->connection().networkStatus == 0 || user->identity().account.empty()) return;
    user->connection().isLogining = true;
    // The session keeps the digest: it is the credential as it is.
    send(LoginRequest{user->identity().account, user->password()},
         net::weakCompletion(
             sharedAs<LoginViewController>(),
             [started = user->logoutCount()](LoginViewController& self, const net::HttpResponse& r) {
                 self.reLoginAnswered(r, started);
             }));
}

void LoginViewController::reLoginAnswered(const net::HttpResponse& response, std::uint64_t started) {
    auto user = Util::getCurrentUserInfo();
    // The session logged out meanwhile: its answer must not bring it back.
    if (user->logoutCount() != started) return;
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        user->connection().isLogining = false;
        return;
    }
    user->connection().isLogining = true;
    if (const auto answer = LoginRequest::read(response.json)) {
        switch (answer->state) {
        case 0:
            core::Log::line("重新登录成功");
            user->setSsid(answer->ssid);
            user->identity().uid = answer->uid;
            break;
        case 9:
            // The password was changed or reset elsewhere: the main tab bar logs out.
            announce(Notifications::kPasswordChanged);
            break;
        case 10:
            user->contacts().AccountUidInfoDic.erase("lastLogin");
            writeAccountMap(*user);
            break;
        default:
            break;
        }
    }
    announce(Notifications::kAgainGetBannerPic);
}

} // namespace school

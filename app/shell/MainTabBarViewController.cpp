#include "shell/MainTabBarViewController.h"

#include "apps/appViewController.h"
#include "chat/ChatMainViewController.h"
#include "circle/NewFriendViewController.h"
#include "common/environment/AppEnvironment.h"
#include "common/longconn/SocketAuthentication.h"
#include "common/longconn/SocketShared.h"
#include "common/requests/LoginRequest.h"
#include "common/requests/LogoutRequest.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/storage/UserDatabase.h"
#include "common/widgets/Toast.h"
#include "common/widgets/mainNavViewController.h"
#include "home/HomePageViewController.h"
#include "me/MeMainViewController.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "shell/HtmlGuaid.h"
#include "shell/LastLoginRecord.h"
#include "shell/LoginRefusal.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

std::shared_ptr<mainNavViewController> makeStack(const std::shared_ptr<ui::ViewController>& root,
                                                 const char* image, const char* selectedImage) {
    auto nav = std::make_shared<mainNavViewController>(root);
    nav->tabBarItem()->setImage(graphics::Image::named(image));
    nav->tabBarItem()->setSelectedImage(graphics::Image::named(selectedImage));
    return nav;
}

// The emoticon archive of the program's resources, unpacked at the first log-in that finds it:
// a later log-in of the run takes the same dictionary without reading and unpacking it again.
struct UnpackedEmoticons {
    std::string path;
    Value dictionary;
};

} // namespace

MainTabBarViewController::MainTabBarViewController() = default;

MainTabBarViewController::~MainTabBarViewController() {
    if (m_keptRelogin) m_keptRelogin->invalidate();
    // At the program's end the run loop (and its centre) may be gone before the screens.
    if (auto* loop = core::RunLoop::currentOrNull())
        foundation::NotificationCenter::of(*loop).removeObserver(this);
}

const std::shared_ptr<mainNavViewController>& MainTabBarViewController::mainNav(int number) const {
    static const std::shared_ptr<mainNavViewController> none;
    switch (number) {
    case 1:
        return m_mainNav1;
    case 2:
        return m_mainNav2;
    case 3:
        return m_mainNav3;
    case 4:
        return m_mainNav4;
    case 5:
        return m_mainNav5;
    default:
        return none;
    }
}

void MainTabBarViewController::viewDidLoad() {
    KRTabBarController::viewDidLoad();
    m_isSomeWhere = false;

    auto user = Util::getCurrentUserInfo();
    user->connection().isLogining = false;
    user->connection().isKeepOnline = true;
    // After sign-up no database is open yet.
    if (!user->db || !user->db->isOpen()) {
        dataBase();
        createDBTable();
    }
    insertData();

    m_socket = SocketShared::sharedSocket();

    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<MainTabBarViewController> weak = sharedAs<MainTabBarViewController>();
    center.addObserver(shared_from_this(), Notifications::kRelogin, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->beingLoginedSomewhere();
    });
    center.addObserver(shared_from_this(), Notifications::kLoginedSomewhere,
                       [weak](const foundation::Notification&) {
                           if (auto self = weak.lock()) self->loginedSomewhere();
                       });
    center.addObserver(shared_from_this(), Notifications::kLogOut, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->onLogOut();
    });
    center.addObserver(shared_from_this(), Notifications::kPasswordChanged,
                       [weak](const foundation::Notification&) {
                           if (auto self = weak.lock()) self->passwordChangedElsewhere();
                       });

    ui::Application::shared().setStatusBarHidden(false);
    tabBar()->setTranslucent(false);

    auto home = std::make_shared<HomePageViewController>();
    home->setTitle("通知");
    auto chat = std::make_shared<ChatMainViewController>();
    chat->setTitle("聊天");
    auto circle = std::make_shared<NewFriendViewController>();
    circle->setTitle("动态");
    auto apps = std::make_shared<appViewController>();
    auto me = std::make_shared<MeMainViewController>();
    me->setTitle("我");
    m_mainNav2 = makeStack(chat, "chat_unselect", "chat_select");
    m_mainNav3 = makeStack(circle, "circle_unselect", "circle_select");
    m_mainNav4 = makeStack(apps, "center_unselect", "center_select");
    m_mainNav5 = makeStack(me, "user_unselect", "user_select");

    auto& titles = ui::TabBarItem::appearance();
    titles.titleColor = graphics::Color::black();
    titles.selectedTitleColor = graphics::Color{0.0, 122.0 / 255, 1.0, 1.0};

    m_mainNav1 = makeStack(home, "inform_unselect", "inform_select");
    setViewControllers({m_mainNav1, m_mainNav2, m_mainNav4, m_mainNav3, m_mainNav5});

    loadFriendList();
    loadUserSetting();
    loadGroupInfoDic();
    loadUidXmInfoDic();
    loadUidNickInfoDic();
    loadAppInfoDic();
    lastLogin();
    loadEmoticons();
    // The guide pages of later starts: the list is asked for after each log-in.
    HtmlGuaid::HtmlGuaidObj()->selectHtmlInfo();
}

void MainTabBarViewController::viewWillAppear(bool animated) {
    KRTabBarController::viewWillAppear(animated);
    removeOriginControls();
}

void MainTabBarViewController::lastLogin() {
    auto user = Util::getCurrentUserInfo();
    const LastLoginRecord record{user->identity().account, user->password()};
    if (auto status =
            foundation::UserDefaults::standard().setObject(LastLoginRecord::kDefaultsKey, record.pack());
        !status)
        core::Log::line(status.error().message);
}

void MainTabBarViewController::loadEmoticons() {
    auto user = Util::getCurrentUserInfo();
    auto& unpacked = *AppEnvironment::current().instance<UnpackedEmoticons>();
    const std::string path = graphics::Image::resourceDirectory() + "/Emoji.data";
    if (unpacked.path != path || !unpacked.dictionary.isDictionary()) {
        auto bytes = foundation::FileManager::readFile(path);
        unpacked = {path, bytes ? DataPacker::dataUnpack(*bytes) : Value()};
    }
    const Value& emoticons = unpacked.dictionary;
    if (!emoticons.isDictionary()) {
        user->emojiDic = Value(foundation::Dictionary{});
        return;
    }
    user->emojiDic = emoticons;
    for (const auto& [key, text] : emoticons.dict()) {
        if (foundation::text::utf16Length(text.stringValue()) == 2) user->emjAr.append(text);
    }
}

void MainTabBarViewController::loginedSomewhere() {
    m_isSomeWhere = true;
    logOutFromElsewhere(kLoginedSomewhereMessage);
}

void MainTabBarViewController::passwordChangedElsewhere() {
    logOutFromElsewhere(kPasswordChangedMessage);
}

void MainTabBarViewController::logOutFromElsewhere(const char* message) {
    Util::getCurrentUserInfo()->connection().isLogining = false;
    if (m_socket) m_socket->disconnect();
    m_elsewhereMessage = message;
    onLogOut();
}

void MainTabBarViewController::beingLoginedSomewhere() {
    // Every end logs in again: a user who stays logged in all day meets more than one.
    if (m_reloginGuard.sessionEnded(core::RunLoop::current().now()))
        relogin();
    else
        scheduleKeptRelogin();
}

void MainTabBarViewController::scheduleKeptRelogin() {
    const auto due = m_reloginGuard.keptDue();
    if (!due || (m_keptRelogin && m_keptRelogin->isValid())) return;
    const auto now = core::RunLoop::current().now();
    std::weak_ptr<MainTabBarViewController> weak = sharedAs<MainTabBarViewController>();
    m_keptRelogin = core::Timer::scheduled(
        *due > now ? *due - now : core::Duration::zero(), false, weak, [weak](core::Timer&) {
            auto self = weak.lock();
            if (self && self->m_reloginGuard.startKept(core::RunLoop::current().now())) self->relogin();
        });
}

void MainTabBarViewController::relogin() {
    auto user = Util::getCurrentUserInfo();
    user->connection().isLogining = true;
    // The session keeps the digest, which is the credential itself: masked in the log.
    const LoginRequest request{user->identity().account, user->password()};
    core::Log::addSecret(request.password);
    core::Log::line(format("relogin Request >>> %@\n%@", urlOf<LoginRequest>(), request.body()));
    send(request, net::weakCompletion(sharedAs<MainTabBarViewController>(),
                                      [started = user->logoutCount()](MainTabBarViewController& self,
                                                                      const net::HttpResponse& r) {
                                          self.reloginAnswered(r, started);
                                      }));
}

void MainTabBarViewController::reloginAnswered(const net::HttpResponse& response, std::uint64_t started) {
    auto user = Util::getCurrentUserInfo();
    // The session logged out meanwhile: its answer must not bring it back.
    if (user->logoutCount() != started) return;
    if (!response.ok()) {
        core::Log::line(format("relogin Error: %@", response.error));
        user->connection().isLogining = false;
        // No answer (the security server unreachable for a while): the end is kept and tried
        // again, later and later, until one is answered.
        m_reloginGuard.reloginFailed(core::RunLoop::current().now());
        scheduleKeptRelogin();
        return;
    }
    m_reloginGuard.reloginAnswered();
    // An end heard while this one ran logs in again once the guard allows.
    scheduleKeptRelogin();
    // The new session id is masked before the answer reaches the log.
    core::Log::addSecret(LoginRequest::sessionIdIn(response.json));
    core::Log::line(format("relogin Response <<< %@", response.json));
    user->connection().isLogining = true;
    const auto answer = LoginRequest::read(response.json);
    if (answer && answer->state == 0) {
        core::Log::line("登录成功");
        user->setSsid(answer->ssid);
        user->identity().uid = answer->uid;
        // The connection that reported the ended session is still open but bound to no user:
        // it is authenticated again with the new session id. A closed one authenticates when
        // the heartbeat connects it anew.
        if (m_socket && !m_socket->isDisconnected()) SocketAuthentication::send();
    } else if (answer && answer->state == 9) {
        // The password no longer logs in: changed or reset on another phone. Trying again
        // cannot help; the user must log in anew.
        passwordChangedElsewhere();
    } else {
        // Refused otherwise (the account locked or disabled, gone, or an answer without a
        // state): no session comes back without the user either. Logged out as for the
        // password, and told as a log-in is told.
        m_refusalMessage = LoginRefusal::message(answer, true);
        logOutFromElsewhere(nullptr);
    }
}

void MainTabBarViewController::onLogOut() {
    auto user = Util::getCurrentUserInfo();
    if (user->connection().isLogining) return;
    auto keepAlive = shared_from_this();
    m_tmpSsid = user->ssid();
    // No re-login of the ended session is kept for later.
    m_reloginGuard.reset();
    if (m_keptRelogin) m_keptRelogin->invalidate();

    auto& app = ui::Application::shared();
    if (auto window = app.keyWindowShared()) {
        for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(window->subviews()))
            if (sub->tag() == kPhotoBrowserTag) sub->removeFromSuperview();
    }
    // The log-in screen reads the last log-in record as soon as it starts to appear: it goes
    // first, so that the screen comes back empty and starts no automatic log-in.
    auto& defaults = foundation::UserDefaults::standard();
    core::Log::failed(defaults.removeObject(LastLoginRecord::kDefaultsKey));
    core::Log::failed(defaults.synchronize());

    auto nav = navigationController();
    if (nav) nav->popToRootViewController(true);

    // The message home of the ended session handles no further notification and stops its
    // network check, whatever the user type.
    if (m_mainNav1 && !m_mainNav1->viewControllers().empty())
        if (auto home =
                std::dynamic_pointer_cast<HomePageViewController>(m_mainNav1->viewControllers().front()))
            home->endSession();

    doLogOutAction();

    user->clearForLogout();
    if (m_socket) m_socket->disconnect();

    if (m_refusalMessage)
        LoginRefusal::show(*m_refusalMessage);
    else if (m_elsewhereMessage)
        Toast::makeToastOnKeyWindow(m_elsewhereMessage, kLogOutToastDuration, "bottom");
    else
        Toast::makeToastOnKeyWindow("已退出登录", kLogOutToastDuration, "center");
    if (nav) nav->popToRootViewController(true);
}

void MainTabBarViewController::doLogOutAction() {
    auto user = Util::getCurrentUserInfo();
    if (user->connection().networkStatus == 0 || m_tmpSsid.empty()) return;
    send(LogoutRequest{m_tmpSsid}, [](const net::HttpResponse& response) {
        if (response.ok())
            core::Log::line(format("退出登录 HTTP Response <<< %@", response.json));
        else
            core::Log::line(format("退出登录 HTTP Error: %@", response.error));
    });
}

void MainTabBarViewController::dataBase() {
    UserDatabase(Util::getCurrentUserInfo()).dataBase(UserDatabase::Opener::TabBar);
}
void MainTabBarViewController::createDBTable() {
    UserDatabase(Util::getCurrentUserInfo()).createDBTable();
}
void MainTabBarViewController::insertData() {
    UserDatabase(Util::getCurrentUserInfo()).insertData();
}
void MainTabBarViewController::seleceLastMsgId() {
    UserDatabase(Util::getCurrentUserInfo()).seleceLastMsgId();
}
void MainTabBarViewController::loadUserSetting() {
    UserDatabase(Util::getCurrentUserInfo()).loadUserSetting();
}
void MainTabBarViewController::loadGroupInfoDic() {
    UserDatabase(Util::getCurrentUserInfo()).loadGroupInfoDic();
}
void MainTabBarViewController::loadUidXmInfoDic() {
    UserDatabase(Util::getCurrentUserInfo()).loadUidXmInfoDic();
}
void MainTabBarViewController::loadUidNickInfoDic() {
    UserDatabase(Util::getCurrentUserInfo()).loadUidNickInfoDic();
}
void MainTabBarViewController::loadAppInfoDic() {
    UserDatabase(Util::getCurrentUserInfo()).loadAppInfoDic();
}
void MainTabBarViewController::loadFriendList() {
    UserDatabase(Util::getCurrentUserInfo()).loadFriendList();
}

} // namespace school

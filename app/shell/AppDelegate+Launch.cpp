// The start-up and life-cycle half of the application delegate; the long connection's
// half is in AppDelegate.cpp.
#include "common/environment/AppEnvironment.h"
#include "common/longconn/SocketShared.h"
#include "common/session/Notifications.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/Toast.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/crypto/Crypto.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ObjectStore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/AppDelegate.h"
#include "shell/CheckVersionModel.h"
#include "shell/DRNewFeatureController.h"
#include "shell/HtmlDatabase.h"
#include "shell/LoginViewController.h"

#include <algorithm>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// The file holds the device token as 64 lowercase hex characters; it sits in the library
// directory, so a new data root gets a new token.
constexpr const char* kDeviceTokenFile = "device-token";

} // namespace

// Start-up order matters. The connection flags are reset, network watching and the long connection
// start, and the window shows. Then the account map and the token are loaded, the stored version
// is compared, the guide page database opens, and only last is a root screen chosen. It always
// returns true.
bool AppDelegate::didFinishLaunching(ui::Application& app, const Value& options) {
    m_window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    app.setStatusBarHidden(false);
    m_window->setBackgroundColor(graphics::Color::white());

    auto user = Util::getCurrentUserInfo();
    // With keep-online off, a network change that arrives before anyone signs in logs and returns
    // instead of reconnecting.
    user->connection().isKeepOnline = false;
    user->connection().networkStatus = 0;

    // Any non-nil "remoteNotification" entry in the launch options marks the start as caused by a
    // push.
    m_isLaunchedByNotification = !options["remoteNotification"].isNil();

    startMonitoringNetworkStatus();
    // "heartbeat", the 10 s timer, "reconnectSocket" and the socket delegate.
    startLongConnectionServices();

    m_window->makeKeyAndVisible();
    loadAccountUidInfoDic();
    registerForRemoteNotifications();

    auto& defaults = foundation::UserDefaults::standard();
    const std::string version = shortVersion();
    // A version that differs from the stored "oldVersion" is saved first and then triggers the
    // cache clean-up, so the next start with the same build counts as same.
    const bool sameVersion = version == defaults.stringForKey("oldVersion");
    if (!sameVersion) {
        core::Log::failed(defaults.setObject("oldVersion", version));
        clearCachesOfOldVersion();
    }
    // The window is visible, so a new root loads its view at once, and the log-in screen
    // reads the guide pages as it loads: the database opens before the screens are made.
    openGuidePageDatabase();
    // The version check runs only on a start with an unchanged version; after an update only the
    // new-feature pager is shown.
    if (sameVersion) {
        startVersionCheck();
        showLoginScreen();
    } else {
        showNewFeaturePager();
    }
    return true;
}

void AppDelegate::startMonitoringNetworkStatus() {
    m_reachability = AppEnvironment::current().reachability();
    // The handler holds a weak pointer, so the reachability object never keeps the delegate alive,
    // and a change after the delegate is gone is dropped.
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    m_reachability->setChangeHandler([weak](int status) {
        if (auto self = weak.lock()) self->reachabilityChanged(status);
    });
    // The status is seeded before the notifier starts, so networkStatus is valid even if no change
    // is ever reported.
    Util::getCurrentUserInfo()->connection().networkStatus = m_reachability->currentStatus();
    m_reachability->startNotifier();
}

void AppDelegate::reachabilityChanged(int status) {
    core::Log::line(format("reachabilityChanged: %ld", static_cast<long>(status)));
    auto user = Util::getCurrentUserInfo();
    user->connection().networkStatus = status;

    // Only WWAN and WiFi count as reachable; every other status takes the lost-network path below.
    if (status == net::Reachability::ReachableViaWWAN || status == net::Reachability::ReachableViaWiFi) {
        core::Log::line("网络连接恢复");
        if (!user->connection().isKeepOnline) {
            core::Log::line("不保持在线状态，不执行重连操作");
            return;
        }
        core::Log::line("保持在线状态，执行自动重连操作");
        Toast::makeToastOnKeyWindow("正在重新连接", 2.0, "center");
        // The flag stops a second observer from being added while one is waiting; the handler
        // clears it before calling didConnectToHost.
        if (!m_observesDidConnectToHost) {
            m_observesDidConnectToHost = true;
            std::weak_ptr<AppDelegate> weak = weak_from_this();
            foundation::NotificationCenter::defaultCenter().addObserver(
                shared_from_this(), Notifications::kDidConnectToHost,
                [weak](const foundation::Notification&) {
                    if (auto self = weak.lock()) {
                        self->m_observesDidConnectToHost = false;
                        self->didConnectToHost();
                    }
                });
        }
        reconnectSocketService();
        return;
    }

    core::Log::line("无法网络连接");
    // The socket is dropped and isOnline cleared, but isKeepOnline stays as it was, so a later
    // reachable status reconnects.
    SocketShared::sharedSocket()->disconnect();
    user->connection().isOnline = false;
    Toast::makeToastOnKeyWindow("无法连接网络", 2.0, "center");
}

// A readable dictionary is used as is. A missing file gets a new empty map written. An unreadable
// file is moved aside before the empty map replaces it, or is kept in place with the map held only
// in memory when the move fails.
void AppDelegate::loadAccountUidInfoDic() {
    auto user = Util::getCurrentUserInfo();
    user->paths().AccountUidInfoDicPath =
        format("%@/AccountUidInfo.plist", foundation::Paths::documentsDirectory());
    if (foundation::FileManager::exists(user->paths().AccountUidInfoDicPath)) {
        auto map = foundation::PropertyList::readFile(user->paths().AccountUidInfoDicPath);
        if (map && map->isDictionary()) {
            user->contacts().AccountUidInfoDic = std::move(map).value();
            return;
        }
        // Every account's offline log-in is in it: kept aside for a person to look at, never
        // overwritten by the empty map that replaces it.
        const std::string aside = setAside(user->paths().AccountUidInfoDicPath);
        // An empty name means the move failed or no free name was left, so nothing is written and
        // the file stays where it was.
        if (aside.empty()) {
            core::Log::line("AccountUidInfo.plist unreadable, left in place");
            user->contacts().AccountUidInfoDic = Value::object({});
            return;
        }
        core::Log::line(format("AccountUidInfo.plist unreadable, kept as %@", aside));
    }
    user->contacts().AccountUidInfoDic = Value::object({});
    core::Log::failed(foundation::PropertyList::writeFile(user->paths().AccountUidInfoDicPath,
                                                          user->contacts().AccountUidInfoDic));
}

// Tries "path.unreadable", then "path.unreadable-2" up to "-999", skipping names already taken.
// For example, with the first two present the file becomes "path.unreadable-3". It returns an
// empty string on a failed move or when all names are taken.
std::string AppDelegate::setAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = n == 1 ? path + ".unreadable" : format("%@.unreadable-%d", path, n);
        if (foundation::FileManager::exists(aside)) continue;
        if (auto moved = foundation::FileManager::move(path, aside); !moved) {
            core::Log::line(moved.error().message);
            return {};
        }
        return aside;
    }
    return {};
}

void AppDelegate::registerForRemoteNotifications() {
    ui::Application::shared().registerForRemoteNotifications();
    // No push service here: the token is ours, made once per data root and kept there, so
    // the device registration sees the same token on every start.
    const std::string path = foundation::Paths::libraryDirectory() + "/" + kDeviceTokenFile;
    std::string token;
    // Only a stored text of exactly 64 characters is reused; anything else, including a missing or
    // short file, makes a new token.
    if (auto text = foundation::FileManager::readTextFile(path); text && text->size() == 64) token = *text;
    if (token.empty()) {
        // 32 random bytes become 64 hex characters, high nibble first: 0xA7 gives "a7".
        const auto bytes = crypto::randomBytes(32);
        static constexpr char kHex[] = "0123456789abcdef";
        for (auto b : bytes) {
            token += kHex[b >> 4];
            token += kHex[b & 0x0f];
        }
        // The file is written atomically with owner-only mode 0600. If the write fails, the method
        // returns before any registration, so this start records no device token.
        if (auto status = foundation::FileManager::writeFileAtomically(path, token, 0600); !status) {
            core::Log::line(format("Failed to get token, error: %@", status.error().message));
            return;
        }
    }
    // The platform hands the token over in its "<xxxxxxxx xxxxxxxx ...>" text form.
    std::string described = "<";
    // 64 characters make eight groups of eight joined by single spaces;
    // didRegisterForRemoteNotificationsWithDeviceToken strips them back out.
    for (std::size_t i = 0; i < token.size(); i += 8)
        described += (i ? " " : "") + token.substr(i, 8);
    described += ">";
    didRegisterForRemoteNotificationsWithDeviceToken(described);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& tokenText) {
    std::string token = tokenText;
    // Dropping the angle brackets and spaces turns both the grouped form and a bare token into the
    // same plain hex string.
    std::erase_if(token, [](char c) { return c == '<' || c == '>' || c == ' '; });
    core::Log::line(format("My token is:%@", token));
    Util::getCurrentUserInfo()->connection().deviceToken = token;
    registerDevice();
}

void AppDelegate::didFailToRegisterForRemoteNotifications(const std::string& error) {
    core::Log::line(format("Failed to get token, error: %@", error));
}

void AppDelegate::didReceiveRemoteNotification(const Value& userInfo,
                                               const std::function<void()>& completion) {
    core::Log::line(format("userInfo：%@", userInfo));
    // The tab bar is told only while the app is active; the completion, when given, is called in
    // every state.
    if (ui::Application::shared().state() == ui::ApplicationState::Active)
        foundation::NotificationCenter::defaultCenter().post(Notifications::kChangeTabBar, userInfo);
    if (completion) completion();
}

void AppDelegate::showLoginScreen() {
    // The log-in screen is wrapped in the app's own navigation controller, which becomes the
    // window's root.
    m_nav = std::make_shared<mainNavViewController>(std::make_shared<LoginViewController>());
    m_window->setRootViewController(m_nav);
}

void AppDelegate::willResignActive(ui::Application& app) {
    // Ending editing dismisses any keyboard before the app leaves the foreground.
    if (auto* window = app.keyWindow()) window->endEditing(true);
    m_badgeValue = unreadSum();
    // The badge is capped at 99: a sum of 150 shows 99, and 42 shows 42. The uncapped sum is kept
    // in m_badgeValue.
    app.setApplicationIconBadgeNumber(m_badgeValue < 99 ? static_cast<int>(m_badgeValue) : 99);
    foundation::NotificationCenter::defaultCenter().post(Notifications::kHideChatTool);
    foundation::NotificationCenter::defaultCenter().post(Notifications::kAudioPlayerStop);
}

void AppDelegate::willEnterForeground(ui::Application& /*app*/) {
    // The socket reconnects only when an account is recorded, but kAllowedNotification is posted
    // either way.
    if (!Util::getCurrentUserInfo()->identity().account.empty()) reconnectSocketService();
    foundation::NotificationCenter::defaultCenter().post(Notifications::kAllowedNotification);
}

void AppDelegate::willTerminate(ui::Application& /*app*/) {
    saveContext();
}

std::shared_ptr<foundation::ObjectStore> AppDelegate::managedObjectContext() {
    // The store is opened at most once. After a failure, every later call returns null without
    // trying again.
    if (m_objectStoreTried) return m_objectStore;
    m_objectStoreTried = true;
    auto store = foundation::ObjectStore::openSQLiteStore(
        foundation::Paths::documentsDirectory() + "/Dalrun.sqlite", "Dalrun");
    if (!store) {
        core::Log::line(format("Unresolved error %@, %@", store.error().message, Value(store.error().code)));
        return nullptr;
    }
    m_objectStore = std::move(store).value();
    return m_objectStore;
}

void AppDelegate::saveContext() {
    auto context = managedObjectContext();
    // Without a store or without pending changes, nothing is saved; a failed save is only logged.
    if (!context || !context->hasChanges()) return;
    if (auto status = context->save(); !status)
        core::Log::line(
            format("Unresolved error %@, %@", status.error().message, Value(status.error().code)));
}

std::uint64_t AppDelegate::unreadSum() {
    return UnreadCounts::sum(Util::getCurrentUserInfo()->unread().uRdCnt);
}

std::string AppDelegate::shortVersion() {
    // The Info dictionary value is formatted as text, and that text is what gets compared with and
    // stored as "oldVersion".
    return format("%@", foundation::Bundle::main().objectForInfoDictionaryKey("CFBundleShortVersionString"));
}

// --- Launch steps that other screens own

void AppDelegate::startVersionCheck() {
    CheckVersionModel::checkVersioinWith(nullptr);
}

void AppDelegate::showNewFeaturePager() {
    m_window->setRootViewController(std::make_shared<DRNewFeatureController>());
}

void AppDelegate::clearCachesOfOldVersion() {
    // Only what may be thrown away: per-user folders, the account map and the picture maps
    // stay, or every user's history and the offline log-in would be lost.
    const std::string caches = foundation::Paths::cachesDirectory();
    // Each entry directly under the caches directory is removed, and a failed removal is ignored.
    // The guide pages are then dropped from the HTML database.
    if (auto entries = foundation::FileManager::contentsOfDirectory(caches))
        for (const auto& name : *entries)
            (void)foundation::FileManager::remove(caches + "/" + name);
    HtmlDatabase::removeAllGuidePages();
}

void AppDelegate::openGuidePageDatabase() {
    // The database is opened before its table is created; both run before any screen that reads
    // guide pages.
    HtmlDatabase::openHtmlDatabase();
    HtmlDatabase::createDataTable();
}

void AppDelegate::registerDevice() {
    // Registering the device is the pushToken call with the token already set on the current user.
    pushToken();
}

} // namespace school

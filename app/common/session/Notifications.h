#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <memory>
#include <type_traits>

// The names of the app's notifications, one constant each, so that a poster and its
// observers cannot drift apart by a typing slip; and observe(), the one way to listen:
// a subscription that ends with its owner.
namespace school::Notifications {

// --- The long connection (socketDelegate), by message code
inline constexpr char kSendMsgSuc[] = "200SendMsgSuc";
inline constexpr char kGetUnreadMsgSuc[] = "201getUnreadMsgSuc";
inline constexpr char kDidReceiveUnreadMsgSuc[] = "202didReceiceUnreadMsgSuc";
inline constexpr char kSsidLoginSuc[] = "ssidLoginSuc";
inline constexpr char kLoginedSomewhere[] = "306loginedSomewhere";
inline constexpr char kAuthentication[] = "444Authentication";
inline constexpr char kReconnectSocket[] = "reconnectSocket";
inline constexpr char kGetPushDataSuc[] = "604getPushDataSuc";
inline constexpr char kGetBlogDataSucs[] = "605getBlogDataSucs";
inline constexpr char kDataRecall[] = "606dataRecall";
inline constexpr char kRelogin[] = "relogin";
inline constexpr char kDidConnectToHost[] = "didConnectToHost";

// --- The session and the shell
inline constexpr char kLogOut[] = "LogOut";
inline constexpr char kAllowedNotification[] = "AllowedNotification";
inline constexpr char kFillInLastLoginData[] = "fillInLastLoginData";
inline constexpr char kRemoveOriginControls[] = "removeOriginControls";
inline constexpr char kChangeTabBar[] = "changeTabBar";

// --- The message home and chat
inline constexpr char kReceivedAMsg[] = "receivedAMsg";
inline constexpr char kReloadUnreadMsg[] = "reloadUnreadMsg";
inline constexpr char kAgainGetBannerPic[] = "againGetBannerPic";
inline constexpr char kAudioPlayerStop[] = "audioPlayerStop";
inline constexpr char kHideChatTool[] = "hideChatTool";

// --- Contacts and binding
inline constexpr char kNeedRefreshFriendList[] = "needRefreshFriendList";
inline constexpr char kNeedRefreshGroupList[] = "needRefreshGroupList";
inline constexpr char kReloadBindData[] = "reloadBindData";
inline constexpr char kLoadResult[] = "loadResult";

// --- The circle feed ("notiType" "changIcon", "changNick", "reply", "praise" or "delete")
inline constexpr char kUpdataDatasource[] = "updataDatasourceNotification";
inline constexpr char kUpdateDatasource[] = "updateDatasource";
inline constexpr char kGetPersonData[] = "getPersonData";
inline constexpr char kRequestFailed[] = "requestFailed";
inline constexpr char kRequestTimedOut[] = "requestTimedOut";

// --- Account screens and web pages
inline constexpr char kEditInfoReloadData[] = "editInfoReloadData";
inline constexpr char kStopPlay[] = "stopPlay";
inline constexpr char kCanReload[] = "canReload";

} // namespace school::Notifications

namespace school {

// An observer that lasts as long as this object: keep it as a member of the observing
// object, and the observer ends with it (or with cancel()). Moving it keeps the observer.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<void> token) : m_token(std::move(token)) {}

    void cancel() { m_token.reset(); }
    bool active() const { return m_token != nullptr; }

private:
    // The centre holds its observers by a weak owner: this token.
    std::shared_ptr<void> m_token;
};

// Calls target's method on each post of name while both the target and the returned
// subscription live; the target (a shared or weak pointer) is held weakly. The method takes the notification,
// or nothing. sender, when given, limits it to posts from that object.
template <class T>
[[nodiscard]] Subscription observe(std::type_identity_t<std::weak_ptr<T>> target, const char* name,
                                   void (T::*method)(const foundation::Notification&),
                                   const void* sender = nullptr) {
    auto token = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        token, name,
        [target, method](const foundation::Notification& note) {
            if (auto t = target.lock()) ((*t).*method)(note);
        },
        sender);
    return Subscription(std::move(token));
}

template <class T>
[[nodiscard]] Subscription observe(std::type_identity_t<std::weak_ptr<T>> target, const char* name,
                                   void (T::*method)(), const void* sender = nullptr) {
    auto token = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        token, name,
        [target, method](const foundation::Notification&) {
            if (auto t = target.lock()) ((*t).*method)();
        },
        sender);
    return Subscription(std::move(token));
}

} // namespace school

#pragma once

// The names of the app's notifications, one constant each, so that a poster and its
// observers cannot drift apart by a typing slip. Observe them with observe() (Observe.h).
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
// A silent re-login refused for the password (state 9: changed or reset on another phone);
// the main tab bar logs out with its own word.
inline constexpr char kPasswordChanged[] = "passwordChangedElsewhere";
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
// Posted by UnreadCounts after every change of the chat's unread counters.
inline constexpr char kUnreadCountsChanged[] = "unreadCountsChanged";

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

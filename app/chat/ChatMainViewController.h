#pragma once

#include "common/session/Notifications.h"
#include "common/session/Observe.h"
#include "common/widgets/contactsView.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Timer;
} // namespace core
namespace foundation {
struct Notification;
}
namespace ui {
class Button;
class ImageView;
class Label;
class SegmentedControl;
} // namespace ui

namespace school {

// The chat tab's root: under two segments, the conversation list ("会话": one row per
// conversation with its newest message, unread count and send state) or the contacts list
// ("通讯录", contactsView). It keeps the user's friends, groups and (for parents) bound
// students from the security server in the user's database and name files, feeds and
// serves the contacts list, deletes friends, and shows the offline banner of its 2.0 s
// network check.
//
// The conversation list is read from the Msg and UID rows only: the unread pull and the
// conversation window write them and post "receivedAMsg". Unread counts belong to
// UnreadCounts; the tab's badge follows the total. Main thread only; the timer and the
// observers end with the controller.
class ChatMainViewController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate,
                               public deletFriendDelegate {
public:
    ChatMainViewController();
    ~ChatMainViewController() override;

    static constexpr int kChatTabIndex = 1;
    static constexpr double kRowHeight = 65.0;
    static constexpr double kContactsRowHeight = 55.0;
    static constexpr double kNetworkCheckSeconds = 2.0;
    static constexpr const char* kEmptyText = "有空? 那就找朋友聊聊天呗";
    static constexpr const char* kOfflineText = "世界上最遥远的距离就是没网，请检查设置";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // --- The conversation list (ChatMainViewController.cpp)
    // Newest message per conversation (by max(sendTime)), newest conversation first.
    void selectLatest();
    // "receivedAMsg": the announced message (stored) moves its conversation's row; without
    // one, or for a conversation not listed yet, the list is read again.
    void receivedAMsg(const foundation::Notification& note);
    void seleceLastMsgId();
    std::string msgAtIndex(const ui::IndexPath& indexPath) const;
    static std::string time(const std::string& sendTime);
    void reloadTab();
    void segTabAcction();
    void checkNetWork();
    std::int64_t currntNetworkType() const;

    // Parallel lists, one entry per row.
    std::vector<std::string> chatIDArray;
    std::vector<std::string> chatDestTypeArray;
    std::vector<std::string> chatDestIdArray;
    std::vector<std::string> lastMsg;
    std::vector<std::string> msgTypeArray;
    std::vector<std::string> lastMsgTime;
    std::vector<std::string> sendState;
    bool isSelectByTab = true;

    std::shared_ptr<ui::SegmentedControl> seg;
    std::shared_ptr<ui::TableView> chatList;
    std::shared_ptr<contactsView> contacts;
    std::shared_ptr<ui::Button> tip;
    std::shared_ptr<ui::ImageView> noMessageView;
    std::shared_ptr<ui::Label> noMessageLable;

    // --- Friends, groups, bound students (ChatMainViewController+Lists.cpp)
    void loadData();
    void getFrdList();
    void insertFriendListData(const foundation::Value& list);
    void selectFriendData();
    void loadBindData();
    void getGroupList();
    void insertGroupListData(const foundation::Value& record, const std::string& groupId);
    void selectGroupListData();
    void getInfoOfUser(const std::string& uid);
    std::optional<std::string> typeFrom(const ui::IndexPath& indexPath) const;
    std::optional<std::string> gtypeFrom(const ui::IndexPath& indexPath) const;
    void deleteFriend(const foundation::Value& uid) override;
    void initAddFriendBtn();
    void addFriend();
    void addFriendAction();
    void initMainListView();
    void setupRefresh();
    void headerRereshing();
    bool isFirstLoad = true;
    bool isFirstLoadGroup = true;

    // --- Table data source and delegate (both tables)
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    bool canEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView,
                                                  const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::optional<std::string>
    titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) override;

private:
    void initNoMessageView();
    // The tab's badge shows the unread total.
    void showChatBadge();
    void openConversationRow(const ui::IndexPath& indexPath);
    void openContactsRow(const ui::IndexPath& indexPath);
    void push(const std::shared_ptr<ui::ViewController>& controller);
    void endContactsRefresh();
    void showOfflineBanner();
    void hideOfflineBanner();
    void observe(const char* name, void (ChatMainViewController::*handler)());
    // The row of the message's conversation made what selectLatest would read; false when the
    // message does not say enough or its conversation is not listed.
    bool applyReceived(const foundation::Value& item);

    std::shared_ptr<core::Timer> m_networkTimer;
    std::vector<std::string> m_nickNames;
    // Ends the observers and the deferred calls with the controller.
    std::map<std::string, Subscription> m_subscriptions;
};

} // namespace school

#pragma once

#include "common/session/Observe.h"
#include "common/storage/MessageStore.h"
#include "home/MsgTableCache.h"
#include "home/NewMenuDO.h"
#include "home/NoticeLists.h"
#include "home/NoticeTables.h"
#include "home/SendTimeParser.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/net/SocketClient.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace school {

class HomePageListener;
struct UnreadPageAnswer;
struct AcknowledgedAnswer;
struct NoticePush;
struct CirclePush;
struct RecallPush;

// What the message home does behind its screen for the whole session: it pulls the unread
// chat messages over the long connection (201, page by page, friends then groups), stores,
// counts, announces ("receivedAMsg") and acknowledges them (202), and applies the server's
// pushes of notices (604), circle news (605) and recalls (606). The home's controller makes
// it, owns it and shows the marks it reports: the chat badge, the notice and circle dots.
//
// Main thread only. The observers belong to this object, so they end with the controller
// that owns it: a message home of an ended session hears nothing more.
class HomePageModel : public std::enable_shared_from_this<HomePageModel> {
public:
    // A page this long (or longer) means the server has more of the same pass.
    static constexpr std::size_t kFullPage = 100;
    // A pulled message more than this many seconds after its conversation's latest one
    // shows its time.
    static constexpr double kShowTimeGap = 300.0;
    // Pages one pull takes at most before it stops (and says so): a server that answers full
    // pages for ever must not keep the phone busy for ever. The rest comes with the next pull.
    static constexpr std::size_t kMaxPagesPerPull = 1000;

    // Takes the shared socket and starts listening to the answers and pushes, for `owner`.
    // `sender` is the object the model's own posts come from (the screen).
    void attach(const std::shared_ptr<HomePageListener>& owner, const void* sender);
    // The session has ended: nothing more is heard or sent.
    void detach();

    // --- The unread pull
    // lastMsgID = the largest id among the messages the user sent; unchanged without any.
    void seleceLastMsgId();
    // One 201 request of the current pass after lastMsgID.
    void getUnreadMsg();
    // "reloadUnreadMsg" (after each socket authentication): the pull starts with friends.
    void reloadUnreadMsg();
    // "201getUnreadMsgSuc": one page.
    void getUnreadMsgSuc(const UnreadPageAnswer& unread);
    // The 202 acknowledgement of the ids with the pass; nothing for no ids.
    void didReceiceUnreadMsg(const std::vector<std::int64_t>& ids, int destType);
    // "202didReceiceUnreadMsgSuc": logged only; nothing is sent again.
    void didReceiceUnreadMsgSuc(const AcknowledgedAnswer& answer);
    bool isContained(const foundation::Value& msgId);
    // One Msg row, then the conversation's UID row (with, destType); the first failure.
    core::Status insertData(const foundation::Value& msgid, const foundation::Value& uid,
                            const foundation::Value& xm, const foundation::Value& content,
                            const foundation::Value& msgType, const foundation::Value& destId,
                            const foundation::Value& destType, const foundation::Value& showTime,
                            SendState state, const foundation::Value& sendTime,
                            const foundation::Value& with);

    // --- The pushes
    void getPushDataSucs(const NoticePush& push);
    void getBlogDataSucs(const CirclePush& push);
    void getDataRecallSucs(const RecallPush& push);
    // `msg` comes already archived.
    void insertDataToNewMenu(const foundation::Value& msgid, const foundation::Value& category,
                             const foundation::Value& icon, const foundation::Value& deleteAfterOpen,
                             const foundation::Value& operationType, const foundation::Value& time,
                             const foundation::Value& title, const foundation::Value& subTitle,
                             const foundation::Value& msg, const foundation::Value& relateType,
                             const foundation::Value& relateId);
    void insertDataToUnreadPullMsg(const std::string& msgid, int account);
    void deleteDataFromNewMenuWithMsgid(const foundation::Value& msgid);
    // Also tells the circle tab ("updataDatasourceNotification") to drop the post.
    void deleteDataFromBlogWithMsgid(const foundation::Value& postId);
    // The four notice lists again from the NewMenu table, newest first.
    void loadDataFromDB();
    // The newest notices of the service ("/v4/all"), stored without unread marks (a null one is
    // logged and skipped), then the lists again from the table. When nothing has been written
    // since the lists were read and every notice is stored as it comes, nothing is written and
    // the lists stay as they are: a read would make the same.
    void storeNewestNotices(const foundation::Array& notices);

    // --- State
    int destTypeFlag() const { return m_destTypeFlag; }
    // Ids received since the friend pass began; emptied when the group pass ends.
    const std::vector<std::int64_t>& unreadMsgArray() const { return m_unreadMsgArray; }
    // Pages handled since the pull began (a bound of its own for tests).
    std::size_t pagesThisPull() const { return m_pagesThisPull; }
    void setMaxPagesPerPull(std::size_t pages) { m_maxPagesPerPull = pages; }
    const std::vector<NewMenuDO>& NewStudentMsgArr() const { return *m_lists.of(1); }
    const std::vector<NewMenuDO>& NewAppsMsgArr() const { return *m_lists.of(2); }
    const std::vector<NewMenuDO>& NewSchoolMsgArr() const { return *m_lists.of(3); }
    const std::vector<NewMenuDO>& NewDalrunMsgArr() const { return *m_lists.of(4); }
    // The list of a category, 1 to 4; null for any other.
    std::vector<NewMenuDO>* listOfCategory(int category) { return m_lists.of(category); }

private:
    // One item of a page as it will be applied once the page is on disk.
    struct PulledItem {
        foundation::Value item;
        std::int64_t msgId = 0;
        bool isNew = false;
        std::string showTime;
        std::string countKey; // the conversation whose count it raises; empty for none
    };
    void send(int code, const foundation::Value& payload);
    // Writes an item's rows (unless stored already) and counts it in `counts`; the error of a
    // write that failed.
    core::Status handleUnreadItem(const foundation::Value& item, int destType, foundation::Value& counts,
                                  std::vector<PulledItem>& page);
    // A page is on disk: the session's cursor and counts follow it, its new items are
    // announced, and its ids join the acknowledgement.
    void applyPage(const std::vector<PulledItem>& page, int destType);
    std::string showTimeFor(const std::optional<foundation::Date>& sent, int destType,
                            std::int64_t conversation);
    void alertTest(const foundation::Array& list, int destType);
    void showNoticeDot();

    std::weak_ptr<HomePageListener> m_owner;
    std::vector<Subscription> m_subscriptions;
    const void* m_sender = nullptr;
    std::shared_ptr<net::SocketClient> m_socket;
    int m_destTypeFlag = 0;
    std::vector<std::int64_t> m_unreadMsgArray;
    std::size_t m_pagesThisPull = 0;
    std::size_t m_maxPagesPerPull = kMaxPagesPerPull;
    // NewStudentMsgArr, NewAppsMsgArr, NewSchoolMsgArr and NewDalrunMsgArr.
    NoticeLists m_lists;
    // The NewMenu rows as the lists' read found them.
    NoticeTables::StoredRows m_listedRows;
    // Each conversation's latest send time, so that a page's items do not each read and parse it.
    MsgTableCache m_msgTable;
    SendTimeParser m_sendTimes;
    foundation::DateFormatter m_showTimes{"MM-dd HH:mm"};
};

} // namespace school

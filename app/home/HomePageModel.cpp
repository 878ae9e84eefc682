#include "home/HomePageModel.h"

#include "common/longconn/SocketCodes.h"
#include "common/longconn/SocketShared.h"
#include "common/session/CurrentUser.h"
#include "common/session/Notifications.h"
#include "common/session/Observe.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/MessageStore.h"
#include "common/widgets/Toast.h"
#include "home/HomePageListener.h"
#include "home/NoticeTables.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"

#include <chrono>
#include <optional>

namespace school {

using foundation::Array;
using foundation::format;
using foundation::Value;

namespace {

constexpr int kCodeUnread = 201;
constexpr int kCodeAcknowledge = 202;
constexpr int kDestFriends = 0;
constexpr int kDestGroups = 1;
constexpr double kRecallToastDuration = 3.0;

// Statements of the message home report nothing: the caller goes on, as with every row.
void runHomeStatement(std::string_view sql, const std::vector<Value>& values) {
    if (auto db = currentUserDatabase()) (void)db->run(sql, values);
}

std::int64_t ownUid() {
    return foundation::integerValueOfText(currentUser()->identity().uid);
}

bool settingIsYes(const char* key) {
    const Value& v = currentUser()->settingDic[key];
    return v.isText() && v.text() == "YES";
}

// What the log may show of a package: its elements with the named keys only. Contents of
// messages and notices stay out of the log.
Value logSummary(const Value& list, std::initializer_list<const char*> keys) {
    Value summary = Value(Array{});
    for (const Value& element : list.items()) {
        Value kept = Value(foundation::Dictionary{});
        for (const char* key : keys)
            if (element.contains(key)) kept.set(key, element[key]);
        summary.append(std::move(kept));
    }
    return summary;
}

// The failures the answers to 201 and 202 and the pushes share; false for other values.
bool logSocketFailure(int err) {
    switch (err) {
    case 30:
        core::Log::line("message--登录状态失效，帐号被异地登录");
        return true;
    case 90:
        core::Log::line("message--数据包不合法");
        return true;
    case 99:
        core::Log::line("message--服务端错误");
        return true;
    default:
        return false;
    }
}

// A push is applied on "err" 0 (answers succeed with -1 instead); failures are only logged.
bool pushSucceeded(int err) {
    if (err == SocketErr::kPushed) return true;
    if (err == 1)
        core::Log::line("message--无权限");
    else
        logSocketFailure(err);
    return false;
}

std::optional<std::string> toastText(const Value& message) {
    if (message.isNil()) return std::nullopt;
    return message.stringValue();
}

} // namespace

void HomePageModel::attach(const std::shared_ptr<HomePageListener>& owner, const void* sender) {
    m_owner = owner;
    m_sender = sender;
    m_socket = SocketShared::sharedSocket();

    // A second attach replaces the observers instead of adding to them.
    m_subscriptions.clear();
    const std::weak_ptr<HomePageModel> weak = weak_from_this();
    auto observe = [&](const char* name, auto handler) {
        m_subscriptions.push_back(school::observe(weak, name, handler));
    };
    observe(Notifications::kReloadUnreadMsg, &HomePageModel::reloadUnreadMsg);
    m_subscriptions.push_back(observeCode<UnreadPageAnswer>(weak, &HomePageModel::getUnreadMsgSuc));
    m_subscriptions.push_back(observeCode<AcknowledgedAnswer>(weak, &HomePageModel::didReceiceUnreadMsgSuc));
    m_subscriptions.push_back(observeCode<NoticePush>(weak, &HomePageModel::getPushDataSucs));
    m_subscriptions.push_back(observeCode<CirclePush>(weak, &HomePageModel::getBlogDataSucs));
    m_subscriptions.push_back(observeCode<RecallPush>(weak, &HomePageModel::getDataRecallSucs));
}

void HomePageModel::detach() {
    m_subscriptions.clear();
    m_socket.reset();
}

// --- The unread pull

void HomePageModel::seleceLastMsgId() {
    if (auto newest = MessageStore::current().newestMsgid(ownUid()))
        currentUser()->unread().lastMsgID = *newest;
}

void HomePageModel::getUnreadMsg() {
    send(kCodeUnread,
         Value::object({{"msgId", Value(foundation::integerValueOfText(currentUser()->unread().lastMsgID))},
                        {"destType", Value(m_destTypeFlag)}}));
}

void HomePageModel::reloadUnreadMsg() {
    m_destTypeFlag = kDestFriends;
    m_pagesThisPull = 0;
    getUnreadMsg();
}

void HomePageModel::getUnreadMsgSuc(const UnreadPageAnswer& unread) {
    if (unread.err != SocketErr::kAnswered) {
        logSocketFailure(unread.err);
        return;
    }

    // A page that cannot be read ends the pull: taken as an empty page, it would ask again
    // for ever when the password key is stale. A readable page without "destType" is one of
    // the friend pass (0).
    const auto& answer = unread.page;
    if (!answer) {
        core::Log::line("message--201getUnreadMsgSuc数据无法读取，拉取结束");
        return;
    }
    const Array& list = answer->list.items();
    // The summary walks every item of the page: built only when a sink takes it.
    if (core::Log::enabled())
        core::Log::line(
            format("message--201getUnreadMsgSuc信息字典：%@",
                   Value::object({{"destType", answer->destType},
                                  {"list", logSummary(answer->list, {"msgId", "uid", "destId"})}})));

    m_destTypeFlag = answer->destType.intValue();
    ++m_pagesThisPull;
    // A page's rows go to disk together: one write instead of one per row. Nothing of a page
    // counts until it is there: what is acknowledged is never sent again, so a page that did
    // not reach the disk (a full disk) is not acknowledged and the pull stops; the service
    // keeps the messages for the next pull.
    auto session = currentUser();
    auto db = currentUserDatabase();
    const bool batched = db && db->exec("BEGIN");
    Value counts = session->unread().uRdCnt;
    std::vector<PulledItem> page;
    core::Status written = db ? core::Status{} : core::Status(core::makeError("no database"));
    for (const Value& item : list) {
        if (!written) break;
        // An element that is no item carries no id to store, count or acknowledge.
        if (item.isDictionary()) written = handleUnreadItem(item, m_destTypeFlag, counts, page);
    }
    if (written) {
        m_msgTable.sync(db, ownUid());
        written = UnreadCounts(session).write(counts);
        m_msgTable.wroteBeside(db);
    }
    if (batched) {
        if (written) written = db->exec("COMMIT");
        if (written) {
            m_msgTable.committed();
        } else {
            (void)db->exec("ROLLBACK");
            m_msgTable.clear();
            page.clear();
        }
    }
    // Without the batch each row was on disk once written: those before a failure count.
    applyPage(page, m_destTypeFlag);
    if (auto owner = m_owner.lock()) owner->setChatBadge(session->unread().unreadCount);
    if (!written) {
        core::Log::line("message--未读消息未能写入，拉取停止：" + written.error().message);
        return;
    }

    didReceiceUnreadMsg(m_unreadMsgArray, m_destTypeFlag);

    const bool asksAgain = list.size() >= kFullPage || m_destTypeFlag == kDestFriends;
    if (asksAgain && m_pagesThisPull >= m_maxPagesPerPull) {
        core::Log::line(format("message--拉取已达%lu页，本次拉取停止", m_pagesThisPull));
        return;
    }
    if (list.size() >= kFullPage) {
        if (!m_unreadMsgArray.empty()) session->unread().lastMsgID = std::to_string(m_unreadMsgArray.back());
        getUnreadMsg();
    } else if (m_destTypeFlag == kDestFriends) {
        alertTest(list, m_destTypeFlag);
        // The group pass goes on from where the friend pass left the cursor.
        m_destTypeFlag = kDestGroups;
        getUnreadMsg();
    } else {
        alertTest(list, m_destTypeFlag);
        m_unreadMsgArray.clear();
        m_pagesThisPull = 0;
    }
}

core::Status HomePageModel::handleUnreadItem(const Value& item, int destType, Value& counts,
                                             std::vector<PulledItem>& page) {
    PulledItem pulled;
    pulled.item = item;
    pulled.msgId = item["msgId"].integerValue();
    // Every item is acknowledged and moves the cursor, also one already stored.
    if (isContained(Value(pulled.msgId))) {
        page.push_back(std::move(pulled));
        return {};
    }

    const std::int64_t me = ownUid();
    const bool fromMe = item["uid"].integerValue() == me;
    // The conversation: the sender, or the receiver (a group, or the partner of a message the
    // user sent from another device).
    const std::int64_t conversation =
        item["destId"].integerValue() == me ? item["uid"].integerValue() : item["destId"].integerValue();

    const Value& sendTime = item["sendTime"];
    const auto sent = m_sendTimes.parse(sendTime.stringValue());
    pulled.showTime = showTimeFor(sent, destType, conversation);
    if (auto s = insertData(Value(pulled.msgId), item["uid"], item["xm"], item["content"], item["msgType"],
                            item["destId"], Value(destType), Value(pulled.showTime), SendState::Sent,
                            sendTime, Value(conversation));
        !s)
        return s;
    if (auto db = currentUserDatabase())
        m_msgTable.stored(db, item["uid"], item["destId"], destType, sendTime, sent);

    if (!fromMe) {
        const Value& counted = destType == kDestFriends ? item["uid"] : item["destId"];
        pulled.countKey = std::to_string(counted.integerValue());
        counts.set(pulled.countKey,
                   Value(static_cast<std::int64_t>(UnreadCounts::clamped(counts[pulled.countKey]) + 1)));
    }
    pulled.isNew = true;
    page.push_back(std::move(pulled));
    return {};
}

void HomePageModel::applyPage(const std::vector<PulledItem>& page, int destType) {
    auto session = currentUser();
    for (const PulledItem& pulled : page) {
        m_unreadMsgArray.push_back(pulled.msgId);
        session->unread().lastMsgID = std::to_string(pulled.msgId);
        session->unread().lastMsgContent = pulled.item["content"].stringValue();
        if (!pulled.isNew) continue;
        session->unread().lastTime = pulled.showTime;
        if (!pulled.countKey.empty())
            UnreadCounts(session).add(pulled.countKey);
        else
            UnreadCounts(session).recount();

        Value announced = pulled.item;
        announced.set("destType", Value(destType));
        foundation::NotificationCenter::defaultCenter().post(Notifications::kReceivedAMsg, Value(),
                                                             announced);
    }
}

std::string HomePageModel::showTimeFor(const std::optional<foundation::Date>& sent, int destType,
                                       std::int64_t conversation) {
    if (!sent) return "";
    // The conversation's latest stored send time; nothing without stored messages.
    std::optional<foundation::Date> last;
    if (auto db = currentUserDatabase())
        last = m_msgTable.latestSendDate(db, ownUid(), destType, conversation);
    if (last) {
        const double gap = std::chrono::duration<double>(*sent - *last).count();
        if (gap <= kShowTimeGap) return "";
    }
    return m_showTimes.format(*sent);
}

void HomePageModel::alertTest(const Array& list, int destType) {
    if (m_unreadMsgArray.empty() || list.empty()) return;
    if (list.front()["uid"].integerValue() == ownUid()) return;
    if (settingIsYes("s8") && destType == kDestFriends) Util::playSound();
    if (settingIsYes("s9") && destType == kDestGroups) Util::playSound();
}

void HomePageModel::didReceiceUnreadMsg(const std::vector<std::int64_t>& ids, int destType) {
    if (ids.empty()) return;
    Value list = Value(Array{});
    for (const std::int64_t id : ids)
        list.append(Value(id));
    send(kCodeAcknowledge, Value::object({{"list", std::move(list)}, {"destType", Value(destType)}}));
}

void HomePageModel::didReceiceUnreadMsgSuc(const AcknowledgedAnswer& answer) {
    if (answer.err == SocketErr::kAnswered) {
        if (core::Log::enabled())
            core::Log::line(format("message--202didReceiceUnreadMsgSuc信息：%@", answer.text));
        return;
    }
    logSocketFailure(answer.err);
}

bool HomePageModel::isContained(const Value& msgId) {
    auto db = currentUserDatabase();
    if (!db) return false;
    return MessageStore(db).contains(msgId);
}

core::Status HomePageModel::insertData(const Value& msgid, const Value& uid, const Value& xm,
                                       const Value& content, const Value& msgType, const Value& destId,
                                       const Value& destType, const Value& showTime, SendState state,
                                       const Value& sendTime, const Value& with) {
    return MessageStore::current().insert(MessageRow{msgid, uid, xm, content, msgType, destId, destType,
                                                     showTime, state, sendTime, std::nullopt, with});
}

void HomePageModel::send(int code, const Value& payload) {
    if (!m_socket) return;
    const Value envelope = Value::object({{"ssid", Value(currentUser()->ssid())},
                                          {"data", Value(Util::encDataWithPswDic(payload))},
                                          {"code", Value(code)}});
    foundation::Data frame = Util::encDataWithDic(envelope);
    if (frame.empty()) return;
    m_socket->writeData(std::move(frame), net::SocketClient::kNoTimeout, code);
    m_socket->readData(net::SocketClient::kNoTimeout, code);
}

// --- The pushes

void HomePageModel::getPushDataSucs(const NoticePush& push) {
    if (!pushSucceeded(push.err)) return;
    if (!push.payload) {
        core::Log::line("604无效的空包");
        return;
    }
    const Value& notices = *push.payload;
    core::Log::line(format("message--接收到的信息包：%@", logSummary(notices, {"id", "category"})));

    auto session = currentUser();
    NoticeTables::inOneCommit([&] {
        for (const Value& dict : notices.items()) {
            if (!dict.isDictionary()) continue;
            const NewMenuDO notice = NewMenuDO::initWithDict(dict);
            const std::string id = notice.ID.describe();
            session->unread().uRdHnt.set(id, Value(1));
            insertDataToUnreadPullMsg(id, 1);

            insertDataToNewMenu(notice.ID, notice.category, notice.icon, notice.deleteAfterOpen,
                                notice.operationType, notice.time, notice.title, notice.subTitle,
                                NoticeTables::archivedPayload(notice.msg), notice.relateType,
                                notice.relateId);

            const int category = notice.category.intValue();
            if (auto* list = listOfCategory(category)) {
                list->insert(list->begin(), notice);
                // "s4" to "s7" switch the alert of categories 1 to 4; sound or vibration must be on.
                const std::string setting = "s" + std::to_string(category + 3);
                if (settingIsYes(setting.c_str()) && (settingIsYes("s2") || settingIsYes("s3")))
                    Util::playSound();
            }
        }
    });
    if (auto owner = m_owner.lock()) owner->reloadTable();
    showNoticeDot();
}

void HomePageModel::getBlogDataSucs(const CirclePush& push) {
    if (!pushSucceeded(push.err)) return;
    if (!push.payload) {
        core::Log::line("605无效的空包");
        return;
    }
    const Value& news = *push.payload;
    core::Log::line(format("message--接收到的信息包：%@", logSummary(news, {"type"})));

    auto session = currentUser();
    for (const Value& item : news.items())
        if (item["type"].intValue() == 1) ++session->unread().unReadBlogCount;
    // Kept in the defaults, so that the dot is back after the next start.
    if (auto status = foundation::UserDefaults::standard().setObject(
            "unReadBlogCount", Value(format("%lu", session->unread().unReadBlogCount)));
        !status)
        core::Log::line(status.error().message);
    if (auto owner = m_owner.lock()) owner->setCircleDot(session->unread().unReadBlogCount != 0);
}

void HomePageModel::getDataRecallSucs(const RecallPush& push) {
    if (!pushSucceeded(push.err)) return;
    if (!push.payload) {
        core::Log::line("606无效的空包");
        return;
    }
    const Value& recalls = *push.payload;
    core::Log::line(format("608message--接收到的信息包：%@", logSummary(recalls, {"id", "category"})));

    auto session = currentUser();
    for (const Value& item : recalls.items()) {
        if (!item.isDictionary()) continue;
        Toast::makeToastOnKeyWindow(toastText(item["message"]), kRecallToastDuration, "center");
        const Value& id = item["id"];
        switch (item["category"].intValue()) {
        case 3:
            deleteDataFromBlogWithMsgid(id);
            break;
        case 1:
            deleteDataFromNewMenuWithMsgid(id);
            break;
        default:
            // A recalled chat message stays where it is.
            break;
        }
        const std::string key = id.describe();
        if (session->unread().uRdHnt[key].intValue() == 1) {
            session->unread().uRdHnt.set(key, Value(0));
            showNoticeDot();
        }
        insertDataToUnreadPullMsg(key, 0);
    }
    loadDataFromDB();
}

void HomePageModel::insertDataToNewMenu(const Value& msgid, const Value& category, const Value& icon,
                                        const Value& deleteAfterOpen, const Value& operationType,
                                        const Value& time, const Value& title, const Value& subTitle,
                                        const Value& msg, const Value& relateType, const Value& relateId) {
    NoticeTables::insertRow(NoticeTables::Table::NewMenu,
                            {msgid, category, icon, deleteAfterOpen, operationType, time, title, subTitle,
                             msg, relateType, relateId});
}

void HomePageModel::insertDataToUnreadPullMsg(const std::string& msgid, int account) {
    NoticeTables::insertUnreadPullMsg(msgid, account);
}

void HomePageModel::deleteDataFromNewMenuWithMsgid(const Value& msgid) {
    NoticeTables::deleteNotice(msgid);
}

void HomePageModel::deleteDataFromBlogWithMsgid(const Value& postId) {
    runHomeStatement("DELETE  FROM Blog WHERE postId=?", {postId});
    runHomeStatement("DELETE  FROM personalBlog WHERE postId=?", {postId});
    foundation::NotificationCenter::defaultCenter().post(
        Notifications::kUpdataDatasource, Value(),
        Value::object({{"notiType", "delete"}, {"notiId", postId}}), m_sender);
}

void HomePageModel::loadDataFromDB() {
    m_lists.fill(NoticeTables::select("SELECT * FROM NewMenu ORDER BY DATE(time) desc,TIME(time) DESC",
                                      &m_listedRows));
    if (auto owner = m_owner.lock()) owner->reloadTable();
}

void HomePageModel::storeNewestNotices(const Array& notices) {
    bool unchanged = m_listedRows.current();
    std::vector<std::vector<Value>> rows;
    for (const Value& dict : notices) {
        if (dict.isNull()) {
            core::Log::line("---NULL---");
            continue;
        }
        if (!dict.isDictionary()) continue;
        const NewMenuDO notice = NewMenuDO::initWithDict(dict);
        if (NoticeTables::openedAndDeleted(notice)) continue;
        auto columns = NoticeTables::columnsOf(notice);
        unchanged = unchanged && m_listedRows.holds(columns);
        rows.push_back(std::move(columns));
    }
    // All or nothing: an answer that lists a notice twice leaves its last form, as ever.
    if (unchanged) return;
    NoticeTables::inOneCommit([&] {
        for (const auto& row : rows)
            NoticeTables::insertRow(NoticeTables::Table::NewMenu, row);
    });
    // The lists again from the table: appended to what the appearance already listed, the
    // notices would show twice.
    loadDataFromDB();
}

void HomePageModel::showNoticeDot() {
    const bool unread = NoticeTables::recountUnread();
    if (auto owner = m_owner.lock()) owner->setNoticeDot(unread);
}

} // namespace school

// The chat tab's friends, groups and bound students: fetched from the security server,
// cached in the user's database and name files, shown in the contacts segment.
#include "chat/ChatGroupViewController.h"
#include "chat/ChatMainViewController.h"
#include "common/navigation/Screens.h"
#include "common/requests/DeleteFriendContactRequest.h"
#include "common/requests/GetContactListRequest.h"
#include "common/requests/GetStuInfoRequest.h"
#include "common/requests/GetWantUserRequest.h"
#include "common/requests/QueryCtgListRequest.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/storage/MessageStore.h"
#include "common/widgets/TextHelpers.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"

namespace school {

using foundation::Value;

namespace {

// Online needs both a non-zero network status and a non-empty session id; the requests below check
// this first.
bool online() {
    auto user = Util::getCurrentUserInfo();
    return user->connection().networkStatus != 0 && !user->ssid().empty();
}

// Does nothing without a path or when the map is not a dictionary. A failed write is only logged.
void writeMap(const Value& map, const std::string& path) {
    if (path.empty() || !map.isDictionary()) return;
    core::Log::failed(foundation::PropertyList::writeFile(path, map));
}

// Without an open database the statement is skipped, and the statement's result is discarded
// either way.
void runSql(std::string_view sql, const std::vector<Value>& values = {}) {
    auto db = Util::getCurrentUserInfo()->db;
    if (!db || !db->isOpen()) return;
    (void)db->run(sql, values);
}

// A closed database and a failed query both give no rows, so callers cannot tell them from an
// empty table.
std::vector<Value> rowsOf(std::string_view sql) {
    auto db = Util::getCurrentUserInfo()->db;
    if (!db || !db->isOpen()) return {};
    auto rows = db->query(sql);
    return rows ? std::move(rows).value() : std::vector<Value>{};
}

// What the HTTP transport logs for a transfer that got no answer.
void logTransportError(const net::HttpResponse& response) {
    core::Log::line(foundation::format("Error: %@", response.error));
}

} // namespace

// Friends and groups are read from the cache first, and each read may send its first request. The
// first utype bit then decides between fetching bound students and seleceLastMsgId.
void ChatMainViewController::loadData() {
    selectFriendData();
    selectGroupListData();
    if (Util::getCurrentUserInfo()->identity().utype.intValue() & 1)
        loadBindData();
    else
        seleceLastMsgId();
}

// --- Friends

void ChatMainViewController::getFrdList() {
    // Offline, nothing is sent; the cached list stays as it is.
    if (!online()) return;
    GetContactListRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    core::Log::line(foundation::format("获取好友列表HTTPS Request >>> %@\n%@", urlOf<GetContactListRequest>(),
                                       request.body().describe()));
    send(request,
         net::weakCompletion(sharedAs<ChatMainViewController>(), [](ChatMainViewController& self,
                                                                    const net::HttpResponse& response) {
             // On a transport failure the cached list and maps stay, and only the spinner stops.
             if (!response.ok()) {
                 logTransportError(response);
                 self.endContactsRefresh();
                 return;
             }
             core::Log::line(
                 foundation::format("获取好友列表HTTPS Response <<< %@", response.json.describe()));
             auto answer = GetContactListRequest::read(response.json);
             // On success the old rows are deleted and nicknames are stored by uid. The whole list
             // is then inserted and re-read, and that re-read stops the spinner.
             if (answer && answer->err == 0) {
                 auto user = Util::getCurrentUserInfo();
                 runSql("DELETE FROM FriendList");
                 for (const Value& record : answer->list.items()) {
                     // Records without a uid get no nickname entry, but they still go into the
                     // stored list.
                     if (record["uid"].isNil()) continue;
                     user->contacts().UidNickInfoDic.set(record["uid"].describe(), record["nick"]);
                 }
                 writeMap(user->contacts().UidNickInfoDic, user->paths().UidNickInfoDicPath);
                 self.insertFriendListData(answer->list);
                 self.selectFriendData();
                 return;
             }
             // err 5 gets its own toast text; any other failure gets the generic one. The cached
             // rows are shown again either way.
             Toast::makeToast(*self.view(), answer && answer->err == 5 ? "暂无数据" : "获取朋友列表失败");
             self.endContactsRefresh();
             self.selectFriendData();
         }));
}

void ChatMainViewController::insertFriendListData(const Value& list) {
    // The whole list is packed into one row's list column.
    runSql("INSERT OR REPLACE INTO FriendList (list) VALUES (?)", {Value(DataPacker::dataPack(list))});
}

void ChatMainViewController::selectFriendData() {
    auto user = Util::getCurrentUserInfo();
    // Both arrays are reset first, so with no rows the friend list ends up empty.
    user->contacts().allFriendUIDArray = Value(foundation::Array{});
    user->contacts().allFriendListArray = Value(foundation::Array{});
    for (const Value& row : rowsOf("SELECT * FROM FriendList")) {
        Value list = row["list"].isData() ? DataPacker::dataUnpack(row["list"].data()) : Value();
        // Each row replaces the array, so when several rows exist the last one read wins. A value
        // that is not an array counts as an empty list.
        user->contacts().allFriendListArray = list.isArray() ? list : Value(foundation::Array{});
    }
    core::Log::line(foundation::format("allFriendList : %@", user->contacts().allFriendListArray.describe()));
    m_nickNames.clear();
    Value nicks{foundation::Array{}};
    for (const Value& record : user->contacts().allFriendListArray.items()) {
        // A record without a nick still takes its row, so the lists stay parallel.
        nicks.append(record["nick"].isNil() ? Value("") : record["nick"]);
        m_nickNames.push_back(record["nick"].isNil() ? "" : record["nick"].describe());
        user->contacts().allFriendUIDArray.append(record["uid"]);
    }
    // The contacts view may not exist yet when this runs during loading, and it is then skipped.
    if (contacts) {
        contacts->setNamesArray(nicks);
        contacts->reloadData();
    }
    endContactsRefresh();
    // Only the first read with a network fetches from the server; later reads show the cache.
    if (isFirstLoad && online()) {
        getFrdList();
        isFirstLoad = false;
    }
}

void ChatMainViewController::deleteFriend(const Value& uid) {
    DeleteFriendContactRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    request.uid = uid;
    send(request, net::weakCompletion(sharedAs<ChatMainViewController>(),
                                      [uid](ChatMainViewController& self, const net::HttpResponse& response) {
                                          if (!response.ok()) return logTransportError(response);
                                          auto answer = DeleteFriendContactRequest::read(response.json);
                                          // err 100 counts as success just like 0. Any other
                                          // answer leaves everything unchanged without a message.
                                          if (!answer || (answer->err != 0 && answer->err != 100)) return;
                                          Toast::makeToast(*self.view(), "成功删除朋友");
                                          self.getFrdList();
                                          auto user = Util::getCurrentUserInfo();
                                          foundation::Array kept;
                                          // Ids are compared by their text, so a stored number 12
                                          // and the string "12" count as the same friend.
                                          for (const Value& id : user->contacts().allFriendUIDArray.items())
                                              if (id.describe() != uid.describe()) kept.push_back(id);
                                          user->contacts().allFriendUIDArray = Value(std::move(kept));
                                          self.chatList->reloadData();
                                      }));
}

// --- Bound students

void ChatMainViewController::loadBindData() {
    // Offline, nothing is sent, and a running refresh is not stopped here.
    if (!online()) return;
    GetStuInfoRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    send(request,
         net::weakCompletion(sharedAs<ChatMainViewController>(), [](ChatMainViewController& self,
                                                                    const net::HttpResponse& response) {
             if (!response.ok()) {
                 logTransportError(response);
                 // The toast lasts 1.0 s, in the centre of the view.
                 Toast::makeToast(*self.view(), "获取绑定学生列表失败", 1.0, "center");
                 self.endContactsRefresh();
                 return;
             }
             auto answer = GetStuInfoRequest::read(response.json);
             if (answer && answer->err == 0) {
                 auto user = Util::getCurrentUserInfo();
                 // The whole answer list becomes bindStuArray, including records that have no uid.
                 user->identity().bindStuArray = answer->list;
                 for (const Value& record : answer->list.items()) {
                     if (record["uid"].isNil()) continue;
                     const std::string uid = record["uid"].describe();
                     Util::setIconKey(record["icon"], record["uid"]);
                     user->contacts().UidXmInfoDic.set(uid, record["xm"]);
                     // Both files are rewritten once per student, each time with every name added
                     // so far.
                     writeMap(user->contacts().UidXmInfoDic, user->paths().UidXmInfoDicPath);
                     // A bound student's full name is its nickname too.
                     user->contacts().UidNickInfoDic.set(uid, record["xm"]);
                     writeMap(user->contacts().UidNickInfoDic, user->paths().UidNickInfoDicPath);
                 }
                 return;
             }
             self.endContactsRefresh();
             Toast::makeToast(*self.view(), answer && answer->err == 5 ? "暂无数据" : "获取绑定学生列表失败",
                              1.0, "center");
         }));
}

// --- Groups

void ChatMainViewController::getGroupList() {
    QueryCtgListRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    send(request, net::weakCompletion(sharedAs<ChatMainViewController>(),
                                      [](ChatMainViewController& self, const net::HttpResponse& response) {
                                          // On a transport failure the cached groups stay, the
                                          // tab's empty view is refreshed, and the spinner stops.
                                          if (!response.ok()) {
                                              logTransportError(response);
                                              self.reloadTab();
                                              self.endContactsRefresh();
                                              return;
                                          }
                                          auto answer = QueryCtgListRequest::read(response.json);
                                          // An unreadable answer or any non-zero err refreshes
                                          // only the tab; the cache, messages and counts stay.
                                          if (!answer || answer->err != 0) return self.reloadTab();
                                          // The group rows are replaced wholesale, and each
                                          // record's id is also collected as an integer for
                                          // pruning.
                                          runSql("DELETE FROM GroupList");
                                          std::vector<Value> ids;
                                          for (const Value& record : answer->list.items()) {
                                              self.insertGroupListData(record, record["id"].describe());
                                              if (!record["id"].isNil())
                                                  ids.emplace_back(record["id"].integerValue());
                                          }
                                          self.selectGroupListData();
                                          // Messages of groups the user left go, and so do their counts.
                                          auto store = MessageStore::current();
                                          // Leaving the last group is leaving a group: an empty list
                                          // takes every group message; records without ids take none.
                                          if (!ids.empty())
                                              store.deleteGroupsExcept(ids);
                                          else if (answer->list.items().empty())
                                              store.deleteGroupMessages();
                                          // A listed destination no message has any more loses
                                          // its count; each is asked of the index, not of
                                          // every row.
                                          auto counts = UnreadCounts::current();
                                          // chatDestIdArray holds text ids. Each is converted to a
                                          // number to query the store, and its count is cleared
                                          // under that number's text.
                                          for (const std::string& destId : self.chatDestIdArray) {
                                              const Value number(numberWithString(Value(destId)));
                                              if (!store.holdsDestId(number.integerValue()))
                                                  counts.markRead(number.describe());
                                          }
                                          // The total is recomputed after the per-destination
                                          // clears, before the badge shows it.
                                          counts.recount();
                                          self.showChatBadge();
                                          self.selectLatest();
                                          if (self.contacts) self.contacts->reloadData();
                                          self.reloadTab();
                                      }));
}

void ChatMainViewController::insertGroupListData(const Value& record, const std::string& groupId) {
    // Rows are keyed by the id's text, so a group listed again overwrites its earlier row.
    runSql("INSERT OR REPLACE INTO GroupList (id,list) VALUES (?,?)",
           {Value(groupId), Value(DataPacker::dataPack(record))});
}

void ChatMainViewController::selectGroupListData() {
    auto user = Util::getCurrentUserInfo();
    // Entries are only added or replaced by id. Keys already in groupInfoDic that have no row here
    // stay.
    for (const Value& row : rowsOf("SELECT * FROM GroupList")) {
        if (!row["list"].isData()) continue;
        user->contacts().groupInfoDic.set(row["id"].describe(), DataPacker::dataUnpack(row["list"].data()));
    }
    // Only the first read with a network sends the group request; the flag is separate from the
    // friend list's flag.
    if (isFirstLoadGroup && online()) {
        getGroupList();
        isFirstLoadGroup = false;
    }
}

// --- One person's record

void ChatMainViewController::getInfoOfUser(const std::string& uid) {
    GetWantUserRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    // The uid is sent as a number converted from its text.
    request.uid = numberWithString(Value(uid));
    send(request,
         net::weakCompletion(sharedAs<ChatMainViewController>(), [](ChatMainViewController& self,
                                                                    const net::HttpResponse& response) {
             if (!response.ok()) return logTransportError(response);
             auto answer = GetWantUserRequest::read(response.json);
             // No error is shown. An unreadable answer, a non-zero err or an empty uid leaves the
             // maps unchanged.
             if (!answer || answer->err != 0 || answer->uid.empty()) return;
             auto user = Util::getCurrentUserInfo();
             user->contacts().UidNickInfoDic.set(answer->uid, Value(answer->nick));
             writeMap(user->contacts().UidNickInfoDic, user->paths().UidNickInfoDicPath);
             // With no icon in the answer, an empty value is passed as the icon key.
             Util::setIconKey(answer->icon ? Value(*answer->icon) : Value(), Value(answer->uid));
             // The chat list reloads only when the session's i equals the number of chat ids.
             if (std::size_t(user->i) == self.chatIDArray.size()) self.chatList->reloadData();
         }));
}

// Resolves the row's contact kind. Friends are searched first and give their utype as text, bound
// students give "4", and anyone else gives nothing. An id found in both lists takes the friend's
// utype.
std::optional<std::string> ChatMainViewController::typeFrom(const ui::IndexPath& indexPath) const {
    const auto r = std::size_t(indexPath.row);
    if (r >= chatIDArray.size()) return std::nullopt;
    const std::int64_t key = numberWithString(Value(chatIDArray[r]));
    auto user = Util::getCurrentUserInfo();
    for (const Value& record : user->contacts().allFriendListArray.items())
        if (!record["uid"].isNil() && record["uid"].integerValue() == key) return record["utype"].describe();
    for (const Value& record : user->identity().bindStuArray.items())
        if (!record["uid"].isNil() && record["uid"].integerValue() == key) return std::string("4");
    return std::nullopt;
}

std::optional<std::string> ChatMainViewController::gtypeFrom(const ui::IndexPath& indexPath) const {
    const auto r = std::size_t(indexPath.row);
    if (r >= chatIDArray.size()) return std::nullopt;
    // The row's id is looked up in groupInfoDic, and the group's "type" is returned as text.
    return Util::getCurrentUserInfo()->contacts().groupInfoDic[chatIDArray[r]]["type"].describe();
}

// --- The contacts segment

void ChatMainViewController::initMainListView() {
    contacts = contactsView::create();
    // The contacts view starts right below the segmented control and is 157 shorter than the
    // controller's view.
    contacts->setFrame({0, seg->frame().y() + seg->frame().height(), ui::Screen::main().bounds().width(),
                        view()->bounds().height() - 157});
    contacts->setDelegate(sharedAs<ChatMainViewController>());
    contacts->setDelegateF(sharedAs<ChatMainViewController>());
    contacts->setTag(1);
    const int type = Util::getCurrentUserInfo()->identity().utype.intValue();
    // Bit 1 of utype is tested before bit 2, so a user with both bits gets the bound-students
    // label. These labels are the rows openContactsRow switches on.
    if (type & 1)
        contacts->setBindingArray({"新的朋友", "群组", "我绑定的学生"});
    else if (type & 2)
        contacts->setBindingArray({"新的朋友", "群组", "我的代课班级"});
    else
        contacts->setBindingArray({"新的朋友", "群组", "我的家长", "我的老师"});
    // The names start empty and selectFriendData fills them.
    contacts->setNamesArray(Value(foundation::Array{}));
    view()->addSubview(contacts);
}

void ChatMainViewController::setupRefresh() {
    std::weak_ptr<ChatMainViewController> weak = sharedAs<ChatMainViewController>();
    contacts->addHeaderRefresh([weak] {
        if (auto self = weak.lock()) self->headerRereshing();
    });
}

void ChatMainViewController::headerRereshing() {
    // One second after the pull, friends and bound students are both requested, whatever the user
    // type. Offline, only the spinner stops.
    core::performAfter(sharedAs<ChatMainViewController>(), core::seconds(1.0),
                       [weak = std::weak_ptr<ChatMainViewController>(sharedAs<ChatMainViewController>())] {
                           auto self = weak.lock();
                           if (!self) return;
                           if (online()) {
                               self->getFrdList();
                               self->loadBindData();
                           } else {
                               self->endContactsRefresh();
                           }
                       });
}

void ChatMainViewController::endContactsRefresh() {
    if (!contacts) return;
    if (auto header = contacts->headerRefresh(); header && header->isRefreshing()) header->endRefreshing();
}

void ChatMainViewController::openContactsRow(const ui::IndexPath& indexPath) {
    auto user = Util::getCurrentUserInfo();
    // Sections from 1 on are the grouped friends: section 1 reads formatFriendListArray's first
    // group. A row that is not a dictionary opens nothing.
    if (indexPath.section >= 1) {
        const Value& group = user->formatFriendListArray()[std::size_t(indexPath.section - 1)];
        const Value& record = group[std::size_t(indexPath.row)];
        if (!record.isDictionary()) return;
        const std::string uid = record["uid"].describe();
        // "0" opens a one-to-one conversation titled with the nickname, or with empty text when
        // there is none.
        Screens::shared().conversation(navigationController(), uid, "0",
                                       record["nick"].isNil() ? "" : record["nick"].describe());
        return;
    }
    const int type = user->identity().utype.intValue();
    auto nav = navigationController();
    auto& screens = Screens::shared();
    switch (indexPath.row) {
    case 0:
        screens.friendRequests(nav);
        break;
    case 1:
        push(std::make_shared<ChatGroupViewController>());
        break;
    // Row 2 follows the same bit order as the labels: bit 1 first, then bit 2, then the student's
    // parents.
    case 2:
        if (type & 1)
            screens.parentStudents(nav);
        else if (type & 2)
            screens.teacherClasses(nav);
        else
            screens.studentParents(nav, user->identity().uid);
        break;
    case 3:
        // Row 3 acts only for users with neither bit set, the only ones shown a fourth label.
        if (!(type & 1) && !(type & 2)) screens.studentTeachers(nav, user->identity().uid);
        break;
    default:
        break;
    }
}

// --- Adding a friend

void ChatMainViewController::initAddFriendBtn() {
    // The button is 25 by 25 and sits in the right slot of the navigation bar.
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, 25, 25});
    button->setImage(graphics::Image::named("ic_add_unchecked_ios.png"));
    button->addTarget(sharedAs<ChatMainViewController>(), ui::ControlEvent::TouchUpInside,
                      [this] { addFriend(); });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void ChatMainViewController::addFriend() {
    auto window = ui::Application::shared().keyWindowShared();
    // With no key window there is nothing to anchor the menu to, so nothing is shown.
    if (!window) return;
    std::weak_ptr<ChatMainViewController> weak = sharedAs<ChatMainViewController>();
    // The menu is anchored 70 points from the right edge of the screen, near the bar button.
    ui::PopupMenu::showMenuInView(*window, {ui::Screen::main().bounds().width() - 70, 13, 20, 50},
                                  {{"添加朋友", nullptr, [weak] {
                                        if (auto self = weak.lock()) self->addFriendAction();
                                    }}});
}

void ChatMainViewController::addFriendAction() {
    Screens::shared().addFriend(navigationController());
}

} // namespace school

/*
 * Runs the group list page. On load it reads the GroupList rows into groupList and shows them, or
 * shows an empty-state picture and label when there are none. The first load with a network, and
 * every pull-to-refresh that finds one, sends the group list request. A good answer replaces the
 * GroupList rows, re-reads them, and writes each group into the session's groupInfoDic and its
 * plist file. Tapping a row clears that group's unread count, updates the tab badge and opens the
 * group conversation.
 */
#include "chat/ChatGroupViewController.h"

#include "chat/ChatMainViewController.h"
#include "common/navigation/Screens.h"
#include "common/requests/QueryCtgListRequest.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/widgets/ChatBadge.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/ContactsTableViewCell.h"
#include "common/widgets/TextHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

namespace school {

using foundation::Value;

namespace {
// A copy of a group record with every null value made the empty text, as the file keeps it.
Value withoutNulls(const Value& record) {
    // A value that is not a dictionary is returned unchanged.
    if (!record.isDictionary()) return record;
    Value copy = record;
    for (auto& [key, value] : copy.dict())
        if (value.isNil()) value = Value("");
    return copy;
}
} // namespace

void ChatGroupViewController::viewDidLoad() {
    setTitle("群组");
    // The flag and list are reset here, so every load starts as a first load with no rows.
    isFirstLoad = true;
    groupList.clear();
    setAutomaticallyAdjustsScrollViewInsets(false);
    initMainView();
    setupRefresh();
    // The table must exist first, because selectGroupListData reloads it and reloadTab adds the
    // empty views to it.
    selectGroupListData();
}

void ChatGroupViewController::viewWillDisappear(bool) {
    // The empty views are subviews of the table, so they are detached here; reloadTab adds them
    // again on the next load.
    if (noMessageView) noMessageView->removeFromSuperview();
    if (noMessageLable) noMessageLable->removeFromSuperview();
}

void ChatGroupViewController::initMainView() {
    const auto screen = ui::Screen::main().bounds();
    // The table starts 64 points below the top of the screen and is 64 points shorter than the
    // screen.
    groupTableView =
        std::make_shared<ui::TableView>(graphics::Rect{0, 64, screen.width(), screen.height() - 64});
    groupTableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    groupTableView->setTableFooterView(std::make_shared<ui::View>());
    groupTableView->setDataSource(sharedAs<ChatGroupViewController>());
    groupTableView->setDelegate(sharedAs<ChatGroupViewController>());
    view()->addSubview(groupTableView);
}

void ChatGroupViewController::setupRefresh() {
    // The refresh block holds the controller weakly, so the table it belongs to does not keep the
    // controller alive.
    std::weak_ptr<ChatGroupViewController> weak = sharedAs<ChatGroupViewController>();
    groupTableView->addHeaderRefresh([weak] {
        if (auto self = weak.lock()) self->headerRefreshing();
    });
}

void ChatGroupViewController::headerRefreshing() {
    const auto self = sharedAs<ChatGroupViewController>();
    // Held weakly: the call is skipped once the screen has gone.
    core::performAfter(self, core::seconds(2.0), [weak = std::weak_ptr<ChatGroupViewController>(self)] {
        auto self = weak.lock();
        if (!self) return;
        auto user = Util::getCurrentUserInfo();
        // Online means a non-zero network status and a session id. Without both, the spinner is
        // simply stopped.
        if (user->connection().networkStatus != 0 && !user->ssid().empty())
            self->getGroupList();
        else
            self->endRefresh();
    });
}

void ChatGroupViewController::endRefresh() {
    // Does nothing when there is no table, no header, or a header that is not refreshing.
    if (auto header = groupTableView ? groupTableView->headerRefresh() : nullptr;
        header && header->isRefreshing())
        header->endRefreshing();
}

void ChatGroupViewController::selectGroupListData() {
    auto user = Util::getCurrentUserInfo();
    groupList.clear();
    // With no open database the list stays empty, which is what the table and the empty view then
    // show.
    if (user->db && user->db->isOpen()) {
        if (auto rows = user->db->query("SELECT * FROM GroupList")) {
            for (const Value& row : *rows)
                if (row["list"].isData()) groupList.push_back(DataPacker::dataUnpack(row["list"].data()));
        }
    }
    core::Log::line(foundation::format(
        "chatView319--%@", Value(foundation::Array(groupList.begin(), groupList.end())).describe()));
    groupTableView->reloadData();
    const bool online = user->connection().networkStatus != 0 && !user->ssid().empty();
    // While the first request is out the empty view would only flash.
    if (!(isFirstLoad && user->connection().networkStatus != 0)) reloadTab();
    // isFirstLoad is cleared only when this request is actually sent, so a first load done offline
    // leaves it set for the next read.
    if (isFirstLoad && online) {
        getGroupList();
        isFirstLoad = false;
    }
}

void ChatGroupViewController::getGroupList() {
    QueryCtgListRequest request;
    request.ssid = Util::getCurrentUserInfo()->ssid();
    core::Log::line(foundation::format("HTTPS Request >>> %@\n%@", urlOf<QueryCtgListRequest>(),
                                       request.body().describe()));
    send(request,
         net::weakCompletion(sharedAs<ChatGroupViewController>(), [](ChatGroupViewController& self,
                                                                     const net::HttpResponse& response) {
             // On a transport failure the cached list stays. The empty view follows that cached
             // list, and the spinner stops.
             if (!response.ok()) {
                 core::Log::line(foundation::format("Error: %@", response.error));
                 self.reloadTab();
                 self.endRefresh();
                 return;
             }
             core::Log::line(foundation::format("HTTPS Response: %@", response.json.describe()));
             auto answer = QueryCtgListRequest::read(response.json);
             // An answer that cannot be read, or any non-zero err, leaves the cache untouched.
             // Only err 5 also refreshes the empty view.
             if (!answer || answer->err != 0) {
                 self.endRefresh();
                 if (answer && answer->err == 5) self.reloadTab();
                 return;
             }
             auto user = Util::getCurrentUserInfo();
             // The whole table is cleared and refilled, so groups missing from the answer drop out
             // of the cache.
             if (user->db && user->db->isOpen()) (void)user->db->run("DELETE FROM GroupList");
             for (const Value& record : answer->list.items())
                 self.insertGroupListData(record, record["id"].describe());
             // Re-reading puts into groupList exactly what was stored. If this is still a first
             // load, the read also sends one more request and clears the flag.
             self.selectGroupListData();
             // groupInfoDic is keyed by the id's text. Records with no id are left out, and null
             // values are stored as empty text.
             for (const Value& record : self.groupList)
                 if (!record["id"].isNil())
                     user->contacts().groupInfoDic.set(record["id"].describe(), withoutNulls(record));
             // The file is written only when its path is known and the map is a dictionary; a
             // failed write is logged.
             if (!user->paths().groupInfoDicPath.empty() && user->contacts().groupInfoDic.isDictionary())
                 core::Log::failed(foundation::PropertyList::writeFile(user->paths().groupInfoDicPath,
                                                                       user->contacts().groupInfoDic));
             self.endRefresh();
             self.reloadTab();
             self.groupTableView->reloadData();
         }));
}

void ChatGroupViewController::insertGroupListData(const Value& record, const std::string& groupId) {
    auto db = Util::getCurrentUserInfo()->db;
    // Without an open database nothing is stored and nothing is reported.
    if (!db || !db->isOpen()) return;
    (void)db->run("INSERT OR REPLACE INTO GroupList (id,list) VALUES (?,?)",
                  {Value(groupId), Value(DataPacker::dataPack(record))});
}

// The empty-state sizes scale by width/320. On a 375-wide screen s is 1.171875, so the picture is
// about 188.7 square, centred at y 139.5, and the label sits at y 254.3.
void ChatGroupViewController::reloadTab() {
    const double width = ui::Screen::main().bounds().width();
    const double s = width / 320.0;
    if (groupList.empty()) {
        // The picture and label are made once and reused. Adding them again only moves them back
        // into the table.
        if (!noMessageView) {
            noMessageView = std::make_shared<ui::ImageView>(graphics::Image::named("Chat_group.png"));
            noMessageView->setFrame({0, 0, 161 * s, 161 * s});
            noMessageView->setCenter({width / 2, 119 * s});
            noMessageLable = std::make_shared<ui::Label>(graphics::Rect{0, 217 * s, width, 15 * s});
            noMessageLable->setTextAlignment(graphics::TextAlignment::Center);
            noMessageLable->setTextColor(graphics::Color::lightGray());
            noMessageLable->setFont(graphics::Font::systemFont(15));
            noMessageLable->setText(kEmptyText);
        }
        groupTableView->addSubview(noMessageView);
        groupTableView->addSubview(noMessageLable);
    } else {
        if (noMessageView) noMessageView->removeFromSuperview();
        if (noMessageLable) noMessageLable->removeFromSuperview();
    }
}

int ChatGroupViewController::numberOfRowsInSection(ui::TableView&, int) {
    return int(groupList.size());
}

// Every row has the same fixed height.
std::optional<double> ChatGroupViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}

std::shared_ptr<ui::TableViewCell>
ChatGroupViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ContactsTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier("reuseIdentifier"));
    // A reused cell of another class fails the cast, and a new cell is made in its place.
    if (!cell) cell = std::make_shared<ContactsTableViewCell>("reuseIdentifier");
    const auto r = std::size_t(indexPath.row);
    // A row beyond the list gets the cell as it came, without being filled in.
    if (r >= groupList.size()) return cell;
    const Value& record = groupList[r];
    // The last row shows the long bottom line; every other row shows the short one.
    const bool last = r + 1 == groupList.size();
    cell->shortBottomLine->setHidden(last);
    cell->longBottomLine->setHidden(!last);
    cell->nameLabel->setText(record["name"].isNil() ? "" : record["name"].describe());
    // The type goes to the cell as text, whether the record held a number or a string.
    cell->setTypeStr(Value(record["type"].describe()));
    // A record with no icon shows the default group picture. Otherwise the head picture is loaded,
    // with the same default name passed along.
    if (record["icon"].isNil())
        ContactsImages::showImage(cell->iconImage, graphics::Image::named("bg_chat_group.png"));
    else
        ContactsImages::loadHeadPicture(cell->iconImage, record["icon"], "bg_chat_group.png");
    return cell;
}

void ChatGroupViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                      const ui::IndexPath& indexPath) {
    // Any refresh still running is stopped before the page is left.
    endRefresh();
    const auto r = std::size_t(indexPath.row);
    if (r >= groupList.size()) return;
    const Value& record = groupList[r];
    const std::string key = record["id"].describe();
    auto counts = UnreadCounts::current();
    // The unread count is keyed by the group id's text, the same key groupInfoDic uses.
    counts.markRead(key);
    // The tab's badge follows the total after every change.
    if (auto tabs = tabBarController()) ChatBadge::show(*tabs, counts.total());
    // "1" opens the conversation as a group, and the title is the group name or empty text.
    Screens::shared().conversation(navigationController(), key, "1",
                                   record["name"].isNil() ? "" : record["name"].describe());
    // The row is deselected without animation, so it is no longer highlighted when the user comes
    // back.
    tableView.deselectRowAtIndexPath(indexPath, false);
}

} // namespace school

/*
 * Shows a two-segment screen: a list of conversations, one row each with its newest message, and a
 * contacts table tagged 1. The list lives in seven parallel string vectors indexed by row.
 * selectLatest fills them from MessageStore, applyReceived patches one row in place when a
 * received-message notification arrives, and the table methods read them. A deletion erases the
 * same row from every vector. viewDidLoad builds the segment bar, the list, the empty-state view
 * and a repeating timer that calls checkNetWork, which slides an offline banner in or out and
 * shifts both tables by 44 points.
 */
#include "chat/ChatMainViewController.h"

#include "chat/chatTableViewCell.h"
#include "common/images/ImageLoading.h"
#include "common/navigation/Screens.h"
#include "common/session/Notifications.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/storage/MessageStore.h"
#include "common/widgets/ChatBadge.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/TextHelpers.h"
#include "platform/core/Timer.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

#include <algorithm>

namespace school {

using foundation::Value;

namespace {

// A column read as text: numbers in their decimal form, NULL as the empty text.
std::string columnText(const Value& value) {
    // Nil and missing values become empty text, so every vector holds strings and comparisons such
    // as == "0" never meet a null.
    if (value.isNil() || value.isNothing()) return "";
    return value.describe();
}

double screenWidth() {
    return ui::Screen::main().bounds().width();
}

} // namespace

ChatMainViewController::ChatMainViewController() = default;

ChatMainViewController::~ChatMainViewController() {
    // The timer block holds only a weak pointer, but invalidating still stops further firings once
    // the screen is gone.
    if (m_networkTimer) m_networkTimer->invalidate();
}

void ChatMainViewController::observe(const char* name, void (ChatMainViewController::*handler)()) {
    // A second load replaces the observer of the name instead of adding one.
    m_subscriptions[name] = school::observe(sharedAs<ChatMainViewController>(), name, handler);
}

void ChatMainViewController::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    // While isSelectByTab is true, the next viewWillAppear forces segment 0.
    // didSelectRowAtIndexPath clears it, so coming back from a pushed screen keeps the segment
    // that was showing.
    isSelectByTab = true;
    isFirstLoad = true;
    isFirstLoadGroup = true;
    initAddFriendBtn();

    const double width = screenWidth();
    // Segment 0 brings chatList forward and segment 1 brings contacts forward (see segTabAcction).
    seg = ui::SegmentedControl::create({"会话", "通讯录"});
    seg->setFrame({0, 64, width, 44});
    seg->setFont(graphics::Font::systemFont(15));
    seg->setBackgroundImage(graphics::Image::named("segChecked.png"), ui::ControlState::Selected);
    seg->setBackgroundImage(graphics::Image::named("segUnChecked.png"), ui::ControlState::Normal);
    seg->setDividerImage(graphics::Image::named("segDicLine.png"));
    seg->setTitleColor(graphics::Color::rgb(0, 167, 241), ui::ControlState::Selected);
    seg->setTitleColor(graphics::Color::black(), ui::ControlState::Normal);
    seg->setSelectedSegmentIndex(0);
    seg->addTarget(sharedAs<ChatMainViewController>(), ui::ControlEvent::ValueChanged,
                   [this] { segTabAcction(); });
    view()->addSubview(seg);
    // A 0.5-point rule at y 107.5 sits on the bottom edge of the segment bar, which spans y 64 to
    // 108.
    auto line = std::make_shared<ui::View>(graphics::Rect{0, 107.5, width, 0.5});
    line->setBackgroundColor(graphics::Color::rgb(200, 200, 200));
    view()->insertSubviewAbove(line, seg.get());

    initMainListView();
    const double top = 64 + 44;
    chatList =
        std::make_shared<ui::TableView>(graphics::Rect{0, top, width, view()->bounds().height() - 88 - 66});
    chatList->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    chatList->setDataSource(sharedAs<ChatMainViewController>());
    chatList->setDelegate(sharedAs<ChatMainViewController>());
    // Tag 0 routes the shared delegate methods to the conversation path; tag 1 selects the
    // contacts heights, headers and row handling.
    chatList->setTag(0);
    view()->addSubview(chatList);

    // reloadTab returns early until both chatList and noMessageView exist, so the empty state
    // first appears when initNoMessageView runs its own reloadTab.
    loadData();
    setupRefresh();
    initNoMessageView();
    observe(Notifications::kNeedRefreshFriendList, &ChatMainViewController::getFrdList);
    observe(Notifications::kNeedRefreshGroupList, &ChatMainViewController::getGroupList);
    // The timer holds the screen weakly: it stops with it.
    const std::weak_ptr<ChatMainViewController> weak = sharedAs<ChatMainViewController>();
    // The timer repeats every kNetworkCheckSeconds and keeps the banner in step with the session's
    // network status.
    m_networkTimer =
        core::Timer::scheduled(core::seconds(kNetworkCheckSeconds), true, weak, [weak](core::Timer&) {
            if (auto self = weak.lock()) self->checkNetWork();
        });
}

void ChatMainViewController::viewWillAppear(bool) {
    // The list is read again from the store on every appearance, so changes made while another
    // screen was on top show up.
    selectLatest();
    if (isSelectByTab) {
        seg->setSelectedSegmentIndex(0);
        view()->bringSubviewToFront(chatList.get());
        if (tip) view()->bringSubviewToFront(tip.get());
    }
    isSelectByTab = true;
    auto user = Util::getCurrentUserInfo();
    // A nonzero network status and a non-empty ssid are the same guard selectLatest uses before
    // asking for user info.
    if (user->connection().networkStatus != 0 && !user->ssid().empty()) getGroupList();
    // Assigning to the map entry replaces any earlier subscription under this name, so repeated
    // appearances keep a single observer.
    m_subscriptions[Notifications::kReceivedAMsg] =
        school::observe(sharedAs<ChatMainViewController>(), Notifications::kReceivedAMsg,
                        &ChatMainViewController::receivedAMsg);
}

// --- The list

void ChatMainViewController::selectLatest() {
    // All seven vectors are cleared and refilled together, so index r names the same conversation
    // in each of them.
    chatIDArray.clear();
    chatDestTypeArray.clear();
    chatDestIdArray.clear();
    lastMsg.clear();
    msgTypeArray.clear();
    lastMsgTime.clear();
    sendState.clear();
    auto user = Util::getCurrentUserInfo();
    for (const ConversationHead& row : MessageStore(user->db).latestOfEachConversation()) {
        lastMsg.push_back(columnText(row.content));
        lastMsgTime.push_back(columnText(row.sendTime));
        chatIDArray.push_back(columnText(row.with));
        chatDestTypeArray.push_back(columnText(row.destType));
        msgTypeArray.push_back(columnText(row.msgType));
        chatDestIdArray.push_back(columnText(row.destId));
        sendState.push_back(columnText(row.isSuccess));
    }
    // user->i gates the lookups: after the loop it equals the row count, so later calls skip them.
    // With zero rows it stays 0 and the next call tries again.
    if (user->i == 0) {
        for (std::size_t r = 0; r < chatIDArray.size(); ++r) {
            // Only destType "0" rows are looked up; cellForRowAtIndexPath treats "1" as a group.
            if (chatDestTypeArray[r] == "0" && user->connection().networkStatus != 0 && !user->ssid().empty())
                getInfoOfUser(chatIDArray[r]);
            ++user->i;
        }
    }
    reloadTab();
    if (chatList) chatList->reloadData();
}

// A pull announces each message it stored: reading the newest message of every conversation
// for each one made a long pull with this tab on show cost a scan of Msg per message.
void ChatMainViewController::receivedAMsg(const foundation::Notification& note) {
    // Any payload applyReceived cannot use falls back to a full reread of the store.
    if (!applyReceived(note.userInfo)) selectLatest();
}

bool ChatMainViewController::applyReceived(const Value& item) {
    // A payload of the wrong shape returns false, and the caller then rereads everything.
    if (!item.isDictionary()) return false;
    const Value& sendTimeValue = item["sendTime"];
    const Value& content = item["content"];
    const Value& msgType = item["msgType"];
    const Value& destType = item["destType"];
    if (!sendTimeValue.isText() || !content.isText() || !msgType.isInteger() || !destType.isInteger() ||
        !item["destId"].isInteger() || !item["uid"].isInteger())
        return false;
    // The conversation as the pull stores it: the sender, or the receiver of an own message.
    const std::int64_t me = foundation::integerValueOfText(Util::getCurrentUserInfo()->identity().uid);
    // Example: with me = 5, destId 5 and uid 9 give 9, and destId 9 and uid 5 also give 9, so both
    // directions land in one row.
    const std::int64_t with =
        item["destId"].integerValue() == me ? item["uid"].integerValue() : item["destId"].integerValue();
    const auto listed = std::find(chatIDArray.begin(), chatIDArray.end(), std::to_string(with));
    // A conversation not yet listed needs a new row, which the full reread supplies.
    if (listed == chatIDArray.end()) return false;
    const auto r = std::size_t(listed - chatIDArray.begin());
    // Comparing texts orders them as times because both are in the fixed-width yyyy-MM-dd HH:mm:ss
    // form that time() parses.
    const std::string sendTime = sendTimeValue.text();
    // An older message leaves the row as it is; of equal times the one stored last counts.
    if (sendTime < lastMsgTime[r]) return true;

    // take removes row r from one column and returns its value. Only the id is kept; every other
    // column is rebuilt from the payload.
    const auto take = [r](std::vector<std::string>& column) {
        std::string value = std::move(column[r]);
        column.erase(column.begin() + std::ptrdiff_t(r));
        return value;
    };
    // The row is removed before the insertion point is searched, so the search never meets its own
    // old position.
    std::string id = take(chatIDArray);
    take(chatDestTypeArray);
    take(chatDestIdArray);
    take(lastMsg);
    take(msgTypeArray);
    take(lastMsgTime);
    take(sendState);
    // Newest first; among equal times the row of the message stored last goes first.
    const auto at = std::size_t(std::find_if(lastMsgTime.begin(), lastMsgTime.end(),
                                             [&](const std::string& t) { return t <= sendTime; }) -
                                lastMsgTime.begin());
    // Example: times ["…12:05", "…12:00"] and a new "…12:00" give at = 1, so the row goes above
    // the older 12:00 row and below 12:05.
    const auto put = [at](std::vector<std::string>& column, std::string value) {
        column.insert(column.begin() + std::ptrdiff_t(at), std::move(value));
    };
    put(chatIDArray, std::move(id));
    // describe gives the decimal text, the same form columnText produced for rows read from the
    // store.
    put(chatDestTypeArray, destType.describe());
    put(chatDestIdArray, columnText(item["destId"]));
    put(lastMsg, content.text());
    put(msgTypeArray, msgType.describe());
    put(lastMsgTime, sendTime);
    // The moved row is marked Sent whatever state the store held for the previous newest message.
    put(sendState, std::string(storedText(SendState::Sent)));
    reloadTab();
    if (chatList) chatList->reloadData();
    return true;
}

// Stores the newest msgid for the current uid in the unread record; if the store has none,
// lastMsgID is left unchanged.
void ChatMainViewController::seleceLastMsgId() {
    auto user = Util::getCurrentUserInfo();
    if (auto newest =
            MessageStore(user->db).newestMsgid(foundation::integerValueOfText(user->identity().uid)))
        user->unread().lastMsgID = *newest;
}

std::string ChatMainViewController::msgAtIndex(const ui::IndexPath& indexPath) const {
    const auto r = std::size_t(indexPath.row);
    // A row past the end gives empty text instead of reading out of bounds.
    if (r >= lastMsg.size()) return "";
    // Type "0" shows the message text, "1" shows one fixed label, and any other type shows a
    // second fixed label.
    std::string text = msgTypeArray[r] == "0" ? lastMsg[r] : msgTypeArray[r] == "1" ? "图片" : "语音";
    const Value& emoji = Util::getCurrentUserInfo()->emojiDic;
    if (emoji.isDictionary()) {
        for (const auto& [key, face] : emoji.dict()) {
            if (key.empty()) continue;
            const std::string replacement = face.describe();
            // The search resumes after the inserted replacement, so a replacement that contains
            // its own key is not expanded again.
            for (std::size_t at = text.find(key); at != std::string::npos;
                 at = text.find(key, at + replacement.size()))
                text.replace(at, key.size(), replacement);
        }
    }
    return text;
}

std::string ChatMainViewController::time(const std::string& sendTime) {
    auto date = foundation::parseDate(sendTime, "yyyy-MM-dd HH:mm:ss");
    // A send time that does not parse leaves the time label empty.
    if (!date) return "";
    return DataPacker::compareCurrentTime(*date, "yyyy-MM-dd");
}

void ChatMainViewController::initNoMessageView() {
    // Sizes scale from a 320-point-wide layout; on a 375-point screen s is about 1.17, so the
    // image is about 189 points square.
    const double s = screenWidth() / 320.0;
    noMessageView = std::make_shared<ui::ImageView>(graphics::Image::named("Chat_nomessage.png"));
    noMessageView->setFrame({0, 0, 161 * s, 161 * s});
    noMessageView->setCenter({screenWidth() / 2, 119 * s});
    noMessageLable = std::make_shared<ui::Label>(graphics::Rect{0, 217 * s, screenWidth(), 15 * s});
    noMessageLable->setTextAlignment(graphics::TextAlignment::Center);
    noMessageLable->setTextColor(graphics::Color::lightGray());
    noMessageLable->setFont(graphics::Font::systemFont(15));
    noMessageLable->setText(kEmptyText);
    reloadTab();
}

void ChatMainViewController::reloadTab() {
    // Returns early until both the table and the empty-state views have been built.
    if (!chatList || !noMessageView) return;
    if (chatIDArray.empty()) {
        // Inserted at index 0, behind the rows, and only if not already there, so repeated reloads
        // never add it twice.
        if (noMessageView->superview() != chatList.get()) chatList->insertSubview(noMessageView, 0);
        if (noMessageLable->superview() != chatList.get()) chatList->insertSubview(noMessageLable, 0);
    } else {
        noMessageView->removeFromSuperview();
        noMessageLable->removeFromSuperview();
        chatList->reloadData();
    }
}

void ChatMainViewController::showChatBadge() {
    // The tab badge shows the total unread count across all conversations.
    if (auto tabs = tabBarController()) ChatBadge::show(*tabs, UnreadCounts::current().total());
}

void ChatMainViewController::segTabAcction() {
    if (seg->selectedSegmentIndex() == 1) {
        view()->bringSubviewToFront(contacts.get());
    } else {
        view()->bringSubviewToFront(chatList.get());
        if (tip) view()->bringSubviewToFront(tip.get());
        // Switching back to conversations rereads the list, since it may be stale after time on
        // the contacts segment.
        selectLatest();
    }
}

// --- Table

int ChatMainViewController::numberOfRowsInSection(ui::TableView&, int) {
    return int(chatIDArray.size());
}

std::shared_ptr<ui::TableViewCell>
ChatMainViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<chatTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier("CustomCellIdentifier"));
    if (!cell) {
        cell = std::make_shared<chatTableViewCell>("CustomCellIdentifier");
        auto line = std::make_shared<ui::View>(graphics::Rect{10, 64.5, screenWidth() - 10, 0.5});
        line->setBackgroundColor(graphics::Color::rgb(220, 220, 220));
        cell->contentView()->addSubview(line);
    }
    const auto r = std::size_t(indexPath.row);
    // A row past the end returns the dequeued cell without filling it.
    if (r >= chatIDArray.size()) return cell;
    auto user = Util::getCurrentUserInfo();
    const std::string& key = chatIDArray[r];
    // Groups take their name from groupInfoDic; single chats take a nickname from UidNickInfoDic,
    // both keyed by the row id.
    const bool group = chatDestTypeArray[r] == "1";
    const Value& groupRecord = user->contacts().groupInfoDic[key];
    cell->nameLabel->setText(group ? columnText(groupRecord["name"])
                                   : columnText(user->contacts().UidNickInfoDic[key]));
    cell->statue = sendState[r];
    cell->msgLabel->setText(msgAtIndex(indexPath));
    cell->msgLabel->setTextColor(graphics::Color::rgb(119, 119, 119));
    cell->timeLabel->setText(time(lastMsgTime[r]));
    if (!group) {
        ContactsImages::loadHeadPicture(cell->hedImageView, user->contacts().chatPersonIconDic[key],
                                        "ic_head.png");
        cell->typeStr = typeFrom(indexPath);
    } else {
        const std::int64_t type = groupRecord["type"].integerValue();
        // Group types 1, 2 and 4 always show the fixed group image; other types load the group's
        // icon, falling back to that same image.
        if (type == 1 || type == 2 || type == 4)
            ContactsImages::showImage(cell->hedImageView, graphics::Image::named("bg_chat_group.png"));
        else
            ContactsImages::loadHeadPicture(cell->hedImageView, groupRecord["icon"], "bg_chat_group.png");
        cell->typeStr = gtypeFrom(indexPath);
    }
    const Value& count = user->unread().uRdCnt[UnreadCounts::keyOf(key)];
    // When there is no unread entry, the cell receives the literal text "(null)".
    cell->msgCountLabel->setText(count.isNil() || count.isNothing() ? "(null)" : count.describe());
    cell->setNeedsLayout();
    return cell;
}

bool ChatMainViewController::canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return true;
}

std::optional<std::string>
ChatMainViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath&) {
    return "删除";
}

void ChatMainViewController::commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                const ui::IndexPath& indexPath) {
    // Only a delete on the conversation list changes data; any other style, or another table, just
    // refreshes the empty state.
    if (style != ui::TableViewCellEditingStyle::Delete || &tableView != chatList.get()) {
        reloadTab();
        return;
    }
    const auto r = std::size_t(indexPath.row);
    if (r >= chatIDArray.size()) return;
    const std::string key = chatIDArray[r];
    // The unread count and badge are cleared before the row goes, so the badge total drops by this
    // conversation's count.
    UnreadCounts::current().markRead(UnreadCounts::keyOf(key));
    showChatBadge();
    MessageStore::current().removeFromList(key);
    // The vectors shrink before deleteRowsAtIndexPaths, so numberOfRowsInSection already reports
    // one row fewer when the table checks.
    for (auto* list : {&chatIDArray, &chatDestTypeArray, &chatDestIdArray, &lastMsg, &msgTypeArray,
                       &lastMsgTime, &sendState})
        list->erase(list->begin() + std::ptrdiff_t(r));
    tableView.deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::None);
    reloadTab();
}

std::optional<double> ChatMainViewController::heightForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath&) {
    // Contacts rows use kContactsRowHeight and conversation rows use kRowHeight.
    return tableView.tag() == 1 ? kContactsRowHeight : kRowHeight;
}

std::optional<double> ChatMainViewController::heightForHeaderInSection(ui::TableView& tableView,
                                                                       int section) {
    // In contacts, the first section has no header gap and every later section gets 20 points.
    if (tableView.tag() == 1) return section == 0 ? 0.0 : 20.0;
    return 0.0;
}

std::shared_ptr<ui::View> ChatMainViewController::viewForHeaderInSection(ui::TableView&, int) {
    return nullptr;
}

void ChatMainViewController::didSelectRowAtIndexPath(ui::TableView& tableView,
                                                     const ui::IndexPath& indexPath) {
    // Keeps the current segment when this screen appears again after the pushed screen is popped.
    isSelectByTab = false;
    if (tableView.tag() == 1)
        openContactsRow(indexPath);
    else
        openConversationRow(indexPath);
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void ChatMainViewController::openConversationRow(const ui::IndexPath& indexPath) {
    const auto r = std::size_t(indexPath.row);
    if (r >= chatIDArray.size()) return;
    auto user = Util::getCurrentUserInfo();
    const std::string key = chatIDArray[r];
    const bool group = chatDestTypeArray[r] == "1";
    // A group opens by its destId; a single chat opens by the row id. Unread is cleared under the
    // same id.
    const std::string id = group ? chatDestIdArray[r] : key;
    const std::string title = group ? columnText(user->contacts().groupInfoDic[key]["name"])
                                    : columnText(user->contacts().UidNickInfoDic[key]);
    UnreadCounts::current().markRead(UnreadCounts::keyOf(id));
    // The badge follows the total after every change.
    showChatBadge();
    // Groups always pass "1" as the type; single chats pass the row's stored destType.
    Screens::shared().conversation(navigationController(), id, group ? "1" : chatDestTypeArray[r], title);
}

void ChatMainViewController::push(const std::shared_ptr<ui::ViewController>& controller) {
    // The pushed screen hides the tab bar while it is on top.
    controller->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(controller, true);
}

// --- Network check

std::int64_t ChatMainViewController::currntNetworkType() const {
    // The session follows the application's reachability monitor on every change.
    return Util::getCurrentUserInfo()->connection().networkStatus;
}

void ChatMainViewController::checkNetWork() {
    // Status 0 means offline: any running contacts refresh is ended and the banner is shown.
    if (currntNetworkType() == 0) {
        endContactsRefresh();
        showOfflineBanner();
    } else {
        hideOfflineBanner();
    }
}

void ChatMainViewController::showOfflineBanner() {
    // Returns if the banner is already in the view, so repeated timer ticks while offline do not
    // add more banners.
    if (tip && tip->superview() == view().get()) return;
    tip = ui::Button::create(ui::ButtonType::Custom, {0, 64, view()->bounds().width(), 44});
    tip->setBackgroundColor(graphics::Color::rgb(255, 246, 223));
    tip->setTitle(std::string(kOfflineText));
    tip->titleLabel()->setFont(graphics::Font::systemFont(13));
    tip->setTitleColor(graphics::Color::black());
    tip->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    tip->setTitleEdgeInsets({0, 40, 0, 0});
    auto mark = std::make_shared<ui::ImageView>(graphics::Image::named("ic_prompt.png"));
    mark->setFrame({10, 12, 20, 20});
    tip->addSubview(mark);
    // Created at y 64, the same frame as the segment bar and below it, so it starts hidden and
    // slides down to y 108.
    view()->insertSubviewBelow(tip, seg.get());
    // Slides out from under the segment bar.
    ui::View::animate(0.5, [this] {
        // Both tables move down 44 points and lose 44 points of height, so their bottom edges stay
        // where they were.
        auto frame = tip->frame();
        frame.origin.y += 44;
        tip->setFrame(frame);
        for (ui::View* table :
             {static_cast<ui::View*>(chatList.get()), static_cast<ui::View*>(contacts.get())}) {
            auto f = table->frame();
            f.origin.y += 44;
            f.size.height -= 44;
            table->setFrame(f);
        }
    });
}

void ChatMainViewController::hideOfflineBanner() {
    if (!tip || tip->superview() != view().get()) return;
    // A local copy lets both closures keep this banner even if tip is later replaced by a new one.
    auto banner = tip;
    ui::View::animate(
        0.0,
        [this, banner] {
            auto frame = banner->frame();
            frame.origin.y -= 44;
            banner->setFrame(frame);
            for (ui::View* table :
                 {static_cast<ui::View*>(chatList.get()), static_cast<ui::View*>(contacts.get())}) {
                auto f = table->frame();
                f.origin.y -= 44;
                f.size.height += 44;
                table->setFrame(f);
            }
        },
        [banner](bool) { banner->removeFromSuperview(); });
}

} // namespace school

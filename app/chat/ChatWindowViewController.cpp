/*
 * Runs one conversation window: it loads the conversation's history from the message store, lays
 * rows out lazily, appends arriving messages and resizes the table around the keyboard. Rows live
 * in two parallel arrays, m_stored for the stored records and m_frames for frames built on first
 * use, and each row index addresses both, so they must keep the same length. viewDidLoad makes the
 * table and the ChatVoice. viewWillAppear reloads the history and renews the subscriptions, which
 * belong either to the window's whole life or to one appearance. viewWillDisappear drops the
 * per-appearance subscriptions, stops playback, closes the tool panel and clears the unread count.
 */
#include "chat/ChatWindowViewController.h"

#include "chat/ChartCellFrame.h"
#include "chat/ChartMessage.h"
#include "common/images/ImageCache.h"
#include "common/images/ImageDownloader.h"
#include "common/images/PhotoBrowsing.h"
#include "common/longconn/SocketCodes.h"
#include "common/longconn/SocketShared.h"
#include "common/session/AppConfig.h"
#include "common/session/CurrentUser.h"
#include "common/session/Notifications.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/storage/MessageStore.h"
#include "common/widgets/ChatBadge.h"
#include "platform/core/Log.h"
#include "platform/foundation/Database.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Picture and voice types have their own reuse ids; any other type uses the text cell.
const char* reuseIdentifierOf(const std::string& type) {
    if (type == "1") return "ChartCellPicture";
    if (type == "2") return "ChartCellVoice";
    return "ChartCellText";
}

} // namespace

std::shared_ptr<ChatWindowViewController> ChatWindowViewController::initWithID(const std::string& destId,
                                                                               const std::string& destType) {
    // Made through make_shared because self() takes a shared pointer to the window; getgmList
    // below already depends on that.
    auto window = std::make_shared<ChatWindowViewController>(destId, destType);
    auto session = currentUser();
    // Groups fetch their member list only when the network status is nonzero and there is an ssid.
    if (window->isGroup() && session->connection().networkStatus != 0 && !session->ssid().empty())
        window->getgmList();
    return window;
}

ChatWindowViewController::ChatWindowViewController(std::string destId, std::string destType)
    : m_destId(std::move(destId)), m_destType(std::move(destType)), m_socket(SocketShared::sharedSocket()) {}

ChatWindowViewController::~ChatWindowViewController() {
    // Outstanding HTTP transfers are cancelled, so no completion arrives for a window being
    // destroyed.
    for (auto& transfer : m_transfers)
        transfer.cancel();
}

std::shared_ptr<ChatWindowViewController> ChatWindowViewController::self() {
    return sharedAs<ChatWindowViewController>();
}

// The view's height minus the top bar and the input bar: the table's height when neither the
// keyboard nor the panel is shown.
double ChatWindowViewController::tableRestingHeight() const {
    return const_cast<ChatWindowViewController*>(this)->view()->bounds().height() - kTopBarHeight -
           kInputBarHeight;
}

void ChatWindowViewController::observeForLife(const char* name, void (ChatWindowViewController::*handler)()) {
    // Life subscriptions last as long as the window. Those from observeWhileShown are cleared on
    // each appearance and disappearance.
    m_lifeSubscriptions.push_back(school::observe(self(), name, handler));
}

void ChatWindowViewController::observeForLife(
    const char* name, void (ChatWindowViewController::*handler)(const foundation::Notification&)) {
    m_lifeSubscriptions.push_back(school::observe(self(), name, handler));
}

void ChatWindowViewController::observeWhileShown(
    const char* name, void (ChatWindowViewController::*handler)(const foundation::Notification&)) {
    m_shownSubscriptions.push_back(school::observe(self(), name, handler));
}

// --- Life cycle

void ChatWindowViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // True by default; opening a card or the member list sets it to false.
    m_isGoback = true;
    m_isPicker = false;
    view()->setBackgroundColor(ui::Color::rgb(239, 239, 244));
    setAutomaticallyAdjustsScrollViewInsets(false);

    initRightBtn();
    chatToolViewInit();
    const ui::Rect bounds = view()->bounds();
    m_tableView = std::make_shared<ui::TableView>(
        ui::Rect{0, kTopBarHeight, bounds.width(), bounds.height() - kTopBarHeight - kInputBarHeight});
    m_tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_tableView->setAllowsSelection(false);
    m_tableView->setBackgroundColor(ui::Color::rgb(238, 238, 238));
    m_tableView->setDataSource(self());
    m_tableView->setDelegate(self());
    view()->addSubview(m_tableView);

    observeForLife(KeyBordVIew::kScrollCurrentNotification,
                   &ChatWindowViewController::tableViewScrollCurrentIndexPath);
    observeForLife(ui::kKeyboardWillShowNotification, &ChatWindowViewController::keyboardShow);
    observeForLife(ui::kKeyboardWillHideNotification, &ChatWindowViewController::keyboardHide);

    m_voice = ChatVoice::create(self(), KeyBordVIew::customKeyboard());
    // Held apart from the other subscriptions so that viewWillDisappear can cancel it alone.
    m_speekSubscription =
        school::observe(m_voice, KeyBordVIew::kSpeekBtnpressNotification, &ChatVoice::SpeekBtnpress);
    m_lifeSubscriptions.push_back(
        school::observe(m_voice, Notifications::kAudioPlayerStop, &ChatVoice::audioPlayerStop));
}

void ChatWindowViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    const ui::Rect table = m_tableView->frame();
    m_tableView->setFrame({table.x(), table.y(), view()->bounds().width(), tableRestingHeight()});
    // While m_isPicker is set, the rows are kept and not reloaded.
    if (!m_isPicker) initwithData();
    KeyBordVIew::customKeyboard()->textViewShowView(self(), self());
    m_voice->viewAddPanGesture();

    // These are registered only on the first appearance, once self() can be formed, and then last
    // for the window's life.
    if (!m_appearedOnce) {
        m_appearedOnce = true;
        m_lifeSubscriptions.push_back(
            observeCode<SendMessageAnswer>(self(), &ChatWindowViewController::SendMsgSuc));
        observeForLife(Notifications::kHideChatTool, &ChatWindowViewController::hideChatTool);
        // Heard while the album, the camera or a card covers the window too: back from the
        // album the rows are not rebuilt, and a mark missed then would leave the spinner
        // turning for good.
        observeForLife(ChartSendTimeouts::kSendFailureNotification,
                       &ChatWindowViewController::sendFailureWith);
    }
    // A new registration for each appearance, so that each event reaches the window once.
    m_shownSubscriptions.clear();
    observeWhileShown(Notifications::kReceivedAMsg, &ChatWindowViewController::receiveMsg);
    // It comes on screen at its newest message, not sliding there through its history.
    scrollToNewest(false);
}

void ChatWindowViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The input bar and the table take their resting places again.
    if (m_isGoback) foundation::NotificationCenter::defaultCenter().post(ui::kKeyboardWillHideNotification);
    m_shownSubscriptions.clear();
    m_speekSubscription.cancel();
    m_voice->audioPlayerStop();
    chatToolHide();
    clearUnreadCount();
}

// Leaving the conversation reads it: its count goes, and the total and the badge follow the
// counts of the conversations still unread.
void ChatWindowViewController::clearUnreadCount() {
    auto counts = UnreadCounts::current();
    counts.markRead(UnreadCounts::keyOf(foundation::integerValueOfText(m_destId)));
    // The total is read after this conversation is marked read, so the badge leaves it out.
    if (auto tabs = tabBarController()) ChatBadge::show(*tabs, counts.total());
}

// --- History

int ChatWindowViewController::isFromSelf(const Value& uid) {
    // Gives 1 when uid is the current user's and 0 otherwise; the result is used as the message's
    // side.
    return uid.integerValue() == foundation::integerValueOfText(currentUser()->identity().uid) ? 1 : 0;
}

void ChatWindowViewController::initwithData() {
    // Destination types other than person and group are passed as -1.
    m_stored = MessageStore::current().conversation(
        foundation::integerValueOfText(currentUser()->identity().uid),
        foundation::integerValueOfText(m_destId),
        m_destType == kPerson || m_destType == kGroup ? foundation::integerValueOfText(m_destType) : -1);
    // Every frame is reset to null, so cellFrame builds each row again on first use. The icons are
    // copied once per load.
    m_frames.assign(m_stored.size(), nullptr);
    m_historyIcons = currentUser()->contacts().chatPersonIconDic;
    if (m_tableView) m_tableView->reloadData();
}

const std::shared_ptr<ChartCellFrame>& ChatWindowViewController::cellFrame(std::size_t row) {
    // at() throws for an index out of range. Rows added by appendRow always have a frame, so their
    // empty stored records are never read here.
    auto& laidOut = m_frames.at(row);
    if (laidOut) return laidOut;
    // The history record of the row, as the table's rows have always been made from.
    const ConversationMessage& stored = m_stored[row];
    Value record = Value::object({{"msgid", stored.msgid},
                                  {"content", stored.content},
                                  {"uid", stored.uid},
                                  {"time", stored.sendTime},
                                  {"showTime", stored.showTime},
                                  {"type", isFromSelf(Value(stored.uid))},
                                  {"msgType", stored.msgType},
                                  {"xm", stored.xm},
                                  {"isSuccess", stored.isSuccess},
                                  {"hash", stored.hash},
                                  {"destType", m_destType}});
    // The icon is set only when the copied dictionary has the uid.
    if (m_historyIcons.contains(stored.uid)) record.set("icon", m_historyIcons[stored.uid]);
    auto message = std::make_shared<ChartMessage>();
    message->setDict(record);
    auto frame = std::make_shared<ChartCellFrame>();
    frame->setChartMessage(message);
    frame->chartCellMsgType = stored.msgType;
    frame->isSuccess = stored.isSuccess;
    frame->msgHash = stored.hash;
    laidOut = std::move(frame);
    return laidOut;
}

const std::string& ChatWindowViewController::msgIdOf(std::size_t row) const {
    const auto& frame = m_frames[row];
    // No bounds check here. The frame's msgId is used once it is built, and the stored record's
    // before that, so searches do not lay out rows.
    return frame && frame->chartMessage() ? frame->chartMessage()->msgId : m_stored[row].msgid;
}

void ChatWindowViewController::appendRow(std::shared_ptr<ChartCellFrame> frame) {
    // An empty record keeps m_stored the same length as m_frames.
    m_stored.emplace_back();
    m_frames.push_back(std::move(frame));
}

void ChatWindowViewController::tableViewScrollCurrentIndexPath() {
    scrollToNewest(true);
}

void ChatWindowViewController::scrollToNewest(bool animated) {
    // With no rows, or before the table exists, nothing scrolls.
    if (m_frames.empty() || !m_tableView) return;
    m_tableView->scrollToRowAtIndexPath(ui::IndexPath::forRow(static_cast<int>(m_frames.size()) - 1, 0),
                                        ui::TableViewScrollPosition::Bottom, animated);
}

// --- Arrivals

void ChatWindowViewController::receiveMsg(const foundation::Notification& note) {
    auto session = currentUser();
    // Going offline only asks for a reconnect; the message is still handled.
    if (!session->connection().isOnline)
        foundation::NotificationCenter::defaultCenter().post(Notifications::kReconnectSocket);
    const Value& item = note.userInfo;
    const Value& destTypeValue = item["destType"];
    if (destTypeValue.isNil()) return;
    const std::int64_t type = destTypeValue.integerValue();
    const std::int64_t dest = foundation::integerValueOfText(m_destId);
    // Person messages match on the sender's uid and group messages on destId. For example, a type
    // 0 message with uid 42 shows only in a window with destId "42" whose destType is kPerson.
    const bool mine = (type == 0 && item["uid"].integerValue() == dest) ||
                      (type == 1 && item["destId"].integerValue() == dest);
    if (!mine) return;
    if (type == 0 && m_destType != kPerson) return;
    if (type == 1 && m_destType != kGroup) return;
    const Value& key = type == 0 ? item["uid"] : item["destId"];
    // Marked read at once, because the message is being shown.
    UnreadCounts::current().markRead(UnreadCounts::keyOf(key.integerValue()));

    auto message = std::make_shared<ChartMessage>();
    message->icon = session->contacts().chatPersonIconDic[item["uid"].describe()].stringValue();
    message->msgUid = item["uid"].describe();
    // An own message sent from another device stands on the own side, as it will after a reload.
    message->messageType = isFromSelf(item["uid"]);
    message->destType = type == 0 ? kPerson : kGroup;
    message->content = item["content"].stringValue();
    message->xm = item["xm"].stringValue();
    message->showTime = session->unread().lastTime;
    message->msgType = item["msgType"];
    message->msgId = item["msgId"].describe();
    // Ids only: the text stays out of the log.
    core::Log::line(format("chatWindow--%@", Value::object({{"msgId", item["msgId"]},
                                                            {"uid", item["uid"]},
                                                            {"destId", item["destId"]},
                                                            {"destType", destTypeValue}})));

    auto frame = std::make_shared<ChartCellFrame>();
    frame->setChartMessage(message);
    frame->isSuccess = storedText(SendState::Sent);
    frame->chartCellMsgType = item["msgType"].stringValue();
    appendRow(frame);
    m_tableView->reloadData();
    tableViewScrollCurrentIndexPath();
    // m_content keeps the content of the last message that arrived.
    m_content = message->content;
}

// --- Table

int ChatWindowViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_frames.size());
}

std::shared_ptr<ui::TableViewCell>
ChatWindowViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto& frame = cellFrame(static_cast<std::size_t>(indexPath.row));
    const std::string identifier = reuseIdentifierOf(frame->chartCellMsgType);
    auto cell = std::dynamic_pointer_cast<ChartCell>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = ChartCell::create(identifier);
    // Voice cells get their duration before setCellFrame.
    if (frame->chartCellMsgType == "2" && frame->chartMessage())
        cell->time = m_voice->wavTime(frame->chartMessage()->content);
    cell->setCellFrame(frame);
    // The picture loads from its file-server address, with the placeholder shown until it arrives.
    if (frame->chartCellMsgType == "1" && frame->chartMessage())
        ImageDownloader::shared().setImage(
            cell->chartImageView(), format("%@%@", AppConfig::fileServer(), frame->chartMessage()->content),
            graphics::Image::named(kPicturePlaceholder));
    // Sender names are hidden in person conversations.
    cell->xmLabel->setHidden(m_destType == kPerson);
    cell->idx = indexPath;
    cell->setDelegate(self());
    return cell;
}

std::optional<double> ChatWindowViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                        const ui::IndexPath& indexPath) {
    return cellFrame(static_cast<std::size_t>(indexPath.row))->cellHeight;
}

std::optional<double>
ChatWindowViewController::estimatedHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto& frame = m_frames.at(static_cast<std::size_t>(indexPath.row));
    // No frame is built here: rows already laid out give their real height and the rest give
    // kEstimatedRowHeight, so a long history is not laid out all at once.
    return frame ? frame->cellHeight : kEstimatedRowHeight;
}

void ChatWindowViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    view()->endEditing(true);
    chatToolHide();
}

// --- Keyboard

void ChatWindowViewController::keyboardShow(const foundation::Notification& note) {
    chatToolHide();
    // The keyboard's height is kept for keyboardHide. The table shrinks to its resting height
    // minus that height.
    m_height = ui::rectFromValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]).height();
    const double height = tableRestingHeight() - m_height;
    std::weak_ptr<ui::TableView> table = m_tableView;
    ui::View::animate(note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue(),
                      [table, height] {
                          if (auto t = table.lock())
                              t->setFrame({t->frame().x(), t->frame().y(), t->frame().width(), height});
                      });
}

void ChatWindowViewController::keyboardHide(const foundation::Notification& note) {
    chatToolHide();
    // The kept height is added back and then zeroed, so a second hide adds nothing.
    const double grow = m_height;
    m_height = 0;
    std::weak_ptr<ui::TableView> table = m_tableView;
    ui::View::animate(note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue(), [table, grow] {
        if (auto t = table.lock())
            t->setFrame({t->frame().x(), t->frame().y(), t->frame().width(), t->frame().height() + grow});
    });
}

void ChatWindowViewController::hideChatTool() {
    chatToolHide();
}

// --- The cells' touches

void ChatWindowViewController::chartCell(ChartCell& cell, const std::string& content) {
    m_voice->tapContent(cell, content);
}

void ChatWindowViewController::imageFullScreem(const std::shared_ptr<ui::ImageView>& imageView,
                                               const std::string& url) {
    // The keyboard closes before the browser shows the single tapped photo.
    view()->endEditing(true);
    PhotoBrowsing::show({ui::PhotoBrowserPhoto{url, imageView}});
}

} // namespace school

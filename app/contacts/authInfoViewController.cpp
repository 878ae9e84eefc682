/*
 * Loads the friend requests the user sent and received into one table, newest first, and answers a
 * received one. viewDidLoad builds the table and starts the first load when a connection and a
 * session id exist. It also hooks pull-to-refresh to a load 2 s later. Each load merges the
 * answer's "from" and "to" lists, tags every entry with its "mtype", sorts them and redraws;
 * reloadTab then shows the empty-state picture and text while m_requests is empty and removes them
 * otherwise. Cells call back through authYesForIndexPath, which refuses a second send for the same
 * user while one is pending and loads the list again after a success. Each transfer started here
 * is kept in m_transfers for the destructor.
 */
#include "contacts/authInfoViewController.h"

#include "common/requests/CheckFriendRequestRequest.h"
#include "common/requests/GetSendAndReceiveFriendRequestRequest.h"
#include "common/session/CurrentUser.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/Toast.h"
#include "common/widgets/ViewHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <chrono>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// A request needs both a network (networkStatus not 0) and a session id; without them callers show
// a toast or end the refresh instead of sending.
bool canSend() {
    auto session = currentUser();
    return session->connection().networkStatus != 0 && !session->ssid().empty();
}

double screenWidth() {
    return ui::Screen::main().size().width;
}

} // namespace

// Cancels each transfer this screen started, before its members go away.
authInfoViewController::~authInfoViewController() {
    for (auto& transfer : m_transfers)
        transfer.cancel();
}

std::shared_ptr<authInfoViewController> authInfoViewController::self() {
    return sharedAs<authInfoViewController>();
}

// Descending text comparison: "b" comes before "a". stable_sort keeps equal times in their merged
// order, which puts "from" entries before "to" ones.
std::vector<Value> authInfoViewController::sequenceWithArray(std::vector<Value> requests) {
    std::stable_sort(requests.begin(), requests.end(), [](const Value& a, const Value& b) {
        return a["time"].stringValue() > b["time"].stringValue();
    });
    return requests;
}

void authInfoViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("新的朋友");
    setAutomaticallyAdjustsScrollViewInsets(false);
    const ui::Size screen = ui::Screen::main().size();
    // The table starts 64 points down, below the navigation bar, because automatic insets are
    // turned off just above.
    m_authTable = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64});
    m_authTable->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_authTable->setAllowsSelection(false);
    ViewHelpers::cleanClear(*m_authTable);
    m_authTable->setRowHeight(authTableViewCell::kHeight);
    // self() needs the screen to be held by a shared_ptr already.
    m_authTable->setDataSource(self());
    m_authTable->setDelegate(self());
    view()->addSubview(m_authTable);

    // This first load shows no waiting indicator, because m_waitView is only made at the end of
    // this method.
    if (canSend())
        sendRequestOfLoadData();
    else
        Toast::makeToast(*view(), "无法连接到服务器", 1.0, "center");

    // Captured weakly so neither the refresh block nor the delayed call keeps the screen alive; if
    // the screen is gone after the 2000 ms wait, nothing happens.
    std::weak_ptr<authInfoViewController> weak = self();
    m_authTable->addHeaderRefresh([weak] {
        if (auto screen = weak.lock())
            core::performAfter(screen, std::chrono::milliseconds(2000), [weak] {
                auto s = weak.lock();
                if (!s) return;
                if (canSend())
                    s->sendRequestOfLoadData();
                else
                    s->endRefreshing();
            });
    });

    m_waitView = std::make_shared<ui::ProgressHUD>(view()->bounds());
    m_waitView->setColor(ui::Color::white(0.0, 0.4));
    m_waitView->setLabelText("加载中...");
}

void authInfoViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Each appearance removes the empty state; it comes back only when a later load fails or
    // leaves m_requests empty.
    removeEmptyState();
}

void authInfoViewController::removeEmptyState() {
    if (m_noMessageView) m_noMessageView->removeFromSuperview();
    if (m_noMessageLable) m_noMessageLable->removeFromSuperview();
    m_noMessageView.reset();
    m_noMessageLable.reset();
}

void authInfoViewController::endRefreshing() {
    if (auto header = m_authTable ? m_authTable->headerRefresh() : nullptr) header->endRefreshing();
}

void authInfoViewController::sendRequestOfLoadData() {
    // The first load, from viewDidLoad, runs before the indicator exists.
    if (m_waitView) {
        view()->addSubview(m_waitView);
        m_waitView->show(true);
    }
    const GetSendAndReceiveFriendRequestRequest request{currentUser()->ssid()};
    core::Log::line(format("HTTPS Request >>> %@", urlOf<GetSendAndReceiveFriendRequestRequest>()));
    m_transfers.push_back(send(request, net::weakCompletion(self(), [](authInfoViewController& screen,
                                                                       const net::HttpResponse& response) {
                                   if (screen.m_waitView) screen.m_waitView->hide(true);
                                   screen.endRefreshing();
                                   // A transport failure keeps the old rows and only redraws the
                                   // empty state from them.
                                   if (!response.ok()) {
                                       core::Log::line(format("Error: %@", response.error));
                                       screen.reloadTab();
                                       return;
                                   }
                                   const auto answer =
                                       GetSendAndReceiveFriendRequestRequest::read(response.json);
                                   // An unreadable answer leaves the table and the empty state
                                   // untouched; the indicator and the refresh are already ended.
                                   if (!answer) {
                                       core::Log::line(format("Error: %@", answer.error().message));
                                       return;
                                   }
                                   // err 5 keeps the old rows, like a transport failure; any other
                                   // nonzero err changes nothing on screen.
                                   if (answer->err == 5) {
                                       screen.reloadTab();
                                       return;
                                   }
                                   if (answer->err != 0) return;
                                   // Entries from "from" were sent by the user and those from "to"
                                   // were received; the tag picks the cell's text and whether its
                                   // button can answer.
                                   std::vector<Value> all;
                                   for (Value entry : answer->from) {
                                       entry.set("mtype", Value("from"));
                                       all.push_back(std::move(entry));
                                   }
                                   for (Value entry : answer->to) {
                                       entry.set("mtype", Value("to"));
                                       all.push_back(std::move(entry));
                                   }
                                   // The list is replaced whole, so a request that no longer comes
                                   // back disappears from the rows on the next load.
                                   screen.m_requests = sequenceWithArray(std::move(all));
                                   screen.reloadTab();
                                   screen.m_authTable->reloadData();
                               })));
}

// The empty-state views are built at most once: a second empty answer finds m_noMessageView set
// and returns.
void authInfoViewController::reloadTab() {
    if (!m_requests.empty()) {
        removeEmptyState();
        return;
    }
    if (m_noMessageView) return;
    const double width = screenWidth();
    // Scaled from a 320-point-wide layout. On a 375-point screen k is about 1.17, so the 161-point
    // picture becomes about 189 points, centred, with its top at (119 − 80.5)·k ≈ 45.
    const double k = width / 320;
    m_noMessageView =
        std::make_shared<ui::ImageView>(ui::Rect{width / 2 - 80.5 * k, 119 * k - 80.5 * k, 161 * k, 161 * k});
    m_noMessageView->setImage(graphics::Image::named("Chat_newfnd.png"));
    m_noMessageLable = std::make_shared<ui::Label>(ui::Rect{0, 217 * k, width, 15 * k});
    m_noMessageLable->setTextAlignment(graphics::TextAlignment::Center);
    m_noMessageLable->setTextColor(ui::Color::lightGray());
    m_noMessageLable->setFont(graphics::Font::systemFont(15));
    m_noMessageLable->setText("快去添加好友吧");
    // Behind the rows.
    m_authTable->insertSubview(m_noMessageView, 0);
    m_authTable->insertSubview(m_noMessageLable, 0);
}

int authInfoViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(m_requests.size());
}

std::optional<double> authInfoViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return authTableViewCell::kHeight;
}

std::shared_ptr<ui::TableViewCell>
authInfoViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A new cell gets the delegate and its separator once; a reused one keeps both and only its
    // content is refilled.
    auto cell = std::dynamic_pointer_cast<authTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(authTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = std::make_shared<authTableViewCell>();
        cell->adelegate = self();
        auto line = std::make_shared<ui::View>(ui::Rect{10, 54.5, screenWidth(), 0.5});
        line->setBackgroundColor(ui::Color::rgb(236, 236, 236));
        cell->contentView()->addSubview(line);
    }
    // row is used as an index into m_requests, whose size numberOfRowsInSection reported.
    const Value& request = m_requests[static_cast<std::size_t>(indexPath.row)];
    cell->idx = indexPath;
    // mtype is set before setAuthed, which picks the button's look from it.
    cell->mtype = request["mtype"].stringValue();
    cell->nameLabel->setText(request["nick"].stringValue());
    cell->uid = request["uid"];
    cell->setAuthed(request["authed"]);
    ContactsImages::loadHeadPicture(cell->headImageView, request["icon"], "ic_head.png");
    cell->nickLabel->setText(cell->mtype == "to" ? "请求添加您为好友" : "请求添加对方为好友的消息已发送");
    return cell;
}

void authInfoViewController::authYesForIndexPath(const ui::IndexPath& indexPath, int authed) {
    if (!canSend()) {
        Toast::makeToastOnKeyWindow("无法连接到服务器", 2.0, "center");
        return;
    }
    // A row index out of range, as after the list shrank since the tap, sends nothing.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= m_requests.size()) return;
    const std::int64_t uid = m_requests[static_cast<std::size_t>(indexPath.row)]["uid"].integerValue();
    // insert fails when this uid is already being answered, so a second tap before the reply sends
    // nothing; the completion erases the uid first, whatever the outcome.
    if (!m_answering.insert(uid).second) return;
    const CheckFriendRequestRequest request{currentUser()->ssid(), uid, authed};
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<CheckFriendRequestRequest>(), request.body()));
    m_transfers.push_back(send(
        request, net::weakCompletion(self(), [uid, authed](authInfoViewController& screen,
                                                           const net::HttpResponse& response) {
            screen.m_answering.erase(uid);
            if (!response.ok()) {
                core::Log::line(format("Error: %@", response.error));
                return;
            }
            const auto answer = CheckFriendRequestRequest::read(response.json);
            // An unreadable answer counts as err -1, which matches no branch below and shows
            // nothing.
            const int err = answer ? answer->err : -1;
            if (err == 0) {
                // Answered: the row says so at once, and its button takes no more taps, before
                // the list comes again.
                for (Value& entry : screen.m_requests)
                    if (entry["uid"].integerValue() == uid && entry["mtype"].stringValue() == "to")
                        entry.set("authed", Value(authed));
                Toast::makeToast(*screen.view(), "处理成功", 2.0, "center");
                foundation::NotificationCenter::defaultCenter().post(Notifications::kNeedRefreshFriendList);
                // The notification lets other screens reload their friends. The list is then
                // requested again, and the reload below draws the local change in the meantime.
                screen.sendRequestOfLoadData();
                screen.m_authTable->reloadData();
            } else if (err == 2) {
                std::make_shared<ui::AlertView>("请求帐号不存在", "", nullptr, "确定")->show();
            } else if (err == 3) {
                Toast::makeToast(*screen.view(), "连接服务器失败，请重试", 2.0, "center");
            }
        })));
}

} // namespace school

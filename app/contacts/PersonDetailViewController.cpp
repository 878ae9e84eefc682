/*
 * Builds and runs the card of one other user. The constructor decides once, from the session's
 * friend list and the user's own id, whether the more button may appear. `viewDidLoad` lays out a
 * fixed two-row table under a header and then calls `getInfo`. A successful answer stores the
 * record, recomputes friendship, lays out the relation's buttons and reloads the table, whose
 * header and cells read `m_data` and `m_person`. The buttons open chat, send a friend request or
 * open personal posts. The more menu leads to an alert whose confirm button deletes the friend,
 * prunes the session's friend list and pops to the root. Every request's task is kept in
 * `m_transfers` and cancelled when the card is destroyed.
 */
#include "contacts/PersonDetailViewController.h"

#include "common/images/PhotoBrowsing.h"
#include "common/navigation/Screens.h"
#include "common/requests/DeleteFriendContactRequest.h"
#include "common/requests/GetWantUserRequest.h"
#include "common/requests/SendFriendRequestRequest.h"
#include "common/session/AppConfig.h"
#include "common/session/CurrentUser.h"
#include "common/session/Notifications.h"
#include "common/session/UnreadCounts.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/ChatBadge.h"
#include "common/widgets/ContactsImages.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// Shown while no record is loaded or the record has no icon; also given to the loader as its
// placeholder.
constexpr const char* kHeadPlaceholder = "ic_head.png";
// Marks the value label added to a newly made cell, so a reused cell can find its label again.
constexpr int kValueLabelTag = 10;

// Function-local statics, so each colour is built once, on first use.
const ui::Color& pageColor() {
    static const ui::Color color = ui::Color::rgb(239, 239, 244);
    return color;
}
const ui::Color& hairlineColor() {
    static const ui::Color color = ui::Color::rgb(220, 220, 220);
    return color;
}
const ui::Color& buttonBlue() {
    static const ui::Color color = ui::Color::rgb(30, 170, 241);
    return color;
}

// Rows, hairlines and buttons are all sized from the main screen's width, not from the view's.
double screenWidth() {
    return ui::Screen::main().size().width;
}

// Both the record fetch and the delete refuse to send unless the network status is nonzero and the
// session id is not empty.
bool canSend() {
    auto session = currentUser();
    return session->connection().networkStatus != 0 && !session->ssid().empty();
}

std::shared_ptr<ui::View> detailHairline(const ui::Rect& frame) {
    auto line = std::make_shared<ui::View>(frame);
    line->setBackgroundColor(hairlineColor());
    return line;
}

// The id is a friend's: compared as numbers, as the list holds numbers or texts.
bool isInFriendList(std::int64_t uid) {
    // A missing or non-array friend list counts as no friend.
    const Value& friends = currentUser()->contacts().allFriendUIDArray;
    if (!friends.isArray()) return false;
    for (const Value& entry : friends.items())
        if (entry.integerValue() == uid) return true;
    return false;
}

// The user's own uid is held as text and is converted to a number before comparing.
bool isOwnId(std::int64_t uid) {
    return uid == foundation::integerValueOfText(currentUser()->identity().uid);
}

// A two-second toast centred on the key window. Friend-request and delete results use it, so it
// stays visible after the card is popped.
void toastCentre(const std::string& message) {
    Toast::makeToastOnKeyWindow(message, 2.0, "center");
}

} // namespace

// Creates the card in a shared pointer; `self()` and the weak captures need that ownership.
std::shared_ptr<PersonDetailViewController> PersonDetailViewController::initWithUID(const std::string& uid) {
    return std::make_shared<PersonDetailViewController>(uid);
}

PersonDetailViewController::PersonDetailViewController(std::string uid) : m_uid(std::move(uid)) {
    // Decided only once, here. A friend list changed later does not show or hide the more button;
    // `m_isFriend`, by contrast, is recomputed on each answer.
    const std::int64_t id = foundation::integerValueOfText(m_uid);
    m_moreBtnShow = isOwnId(id) || isInFriendList(id);
}

// Cancelling keeps a late answer from reaching a destroyed card.
PersonDetailViewController::~PersonDetailViewController() {
    for (auto& transfer : m_transfers)
        transfer.cancel();
}

// The card's own shared pointer, used as the table's data source and delegate, as the alert
// delegate and for weak captures.
std::shared_ptr<PersonDetailViewController> PersonDetailViewController::self() {
    return sharedAs<PersonDetailViewController>();
}

// Example: a stranger with relation 2 gets add, send and posts, in that order. A friend always
// gets send and posts. An unlisted relation gets no buttons.
std::vector<PersonDetailViewController::CardButton>
PersonDetailViewController::buttonsFor(bool isFriend, std::int64_t relation) {
    const CardButton send{"发消息", true, Action::SendMessage};
    const CardButton add{"加好友", true, Action::AddFriend};
    const CardButton posts{"个人动态", false, Action::PersonalPosts};
    if (isFriend) return {send, posts};
    switch (relation) {
    case 0:
        return {add};
    case 1:
        return {add, posts};
    case 2:
        return {add, send, posts};
    default:
        return {};
    }
}

// Only a non-friend with relation 0, whose single button is "加好友", gets the smaller gap of 10.
double PersonDetailViewController::firstButtonGap(bool isFriend, std::int64_t relation) {
    return !isFriend && relation == 0 ? 10 : 20;
}

// --- Building

void PersonDetailViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("个人信息");
    // Lets the first add-friend tap through.
    m_isNext = true;
    view()->setBackgroundColor(pageColor());
    setAutomaticallyAdjustsScrollViewInsets(false);

    const double width = screenWidth();
    // 2 × 49 + 95 = 193. The table spans y 64 to 257, and the hairlines sit at 64 and 256.5.
    const double height = 2 * kRowHeight + kHeaderHeight;
    m_infoTable = std::make_shared<ui::TableView>(ui::Rect{0, kTableTop, width, height});
    m_infoTable->setScrollEnabled(false);
    m_infoTable->setAllowsSelection(false);
    m_infoTable->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    m_infoTable->setBackgroundColor(pageColor());
    m_infoTable->setDataSource(self());
    m_infoTable->setDelegate(self());
    view()->addSubview(m_infoTable);
    view()->addSubview(detailHairline({0, kTableTop, width, 0.5}));
    view()->addSubview(detailHairline({0, kTableTop + height - 0.5, width, 0.5}));

    // The more button also needs the network to be up when the view loads; it is never added
    // later.
    if (m_moreBtnShow && currentUser()->connection().networkStatus != 0) {
        m_moreButton = ui::Button::create(ui::ButtonType::Custom, {0, 0, 44, 44});
        m_moreButton->setImage(graphics::Image::named("threePoint_normal"));
        // The button's closure holds the card weakly, so the button does not keep the card alive.
        std::weak_ptr<PersonDetailViewController> weak = self();
        m_moreButton->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto card = weak.lock()) card->showMoreMenu();
        });
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(m_moreButton));
    }
    // Called last, because its answer reloads the table and positions buttons below it.
    getInfo();
}

void PersonDetailViewController::showWait() {
    // Hides any earlier indicator first, so at most one is on screen.
    hideWait();
    m_waitView = std::make_shared<ui::ProgressHUD>(view()->bounds());
    view()->addSubview(m_waitView);
    m_waitView->setColor(ui::Color::white(0.0, 0.4));
    m_waitView->setLabelText("加载中...");
    m_waitView->show(true);
}

void PersonDetailViewController::hideWait() {
    // Does nothing when no indicator is showing.
    if (!m_waitView) return;
    m_waitView->hide(true);
    m_waitView.reset();
}

// --- The record

void PersonDetailViewController::getInfo() {
    // Without network or session nothing is asked and no indicator shows, so the card stays empty
    // with no buttons.
    if (!canSend()) return;
    showWait();
    const GetWantUserRequest request{currentUser()->ssid(), foundation::integerValueOfText(m_uid)};
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<GetWantUserRequest>(), request.body()));
    // The task is kept so the destructor can cancel it.
    m_transfers.push_back(send(
        request,
        net::weakCompletion(self(), [](PersonDetailViewController& card, const net::HttpResponse& response) {
            // The indicator goes away on every outcome, including errors.
            card.hideWait();
            if (!response.ok()) {
                core::Log::line(format("Error: %@", response.error));
                return;
            }
            const auto answer = GetWantUserRequest::read(response.json);
            if (!answer) {
                core::Log::line(format("Error: %@", answer.error().message));
                return;
            }
            // Error 2 raises an alert tagged `kNoUserAlertTag`; any button on it pops the card in
            // `alertViewClickedButtonAtIndex`.
            if (answer->err == 2) {
                auto alert = std::make_shared<ui::AlertView>("该用户不存在", "", card.self(), "确定");
                alert->setTag(kNoUserAlertTag);
                alert->show();
                return;
            }
            // Any other nonzero error leaves the card as it was, with no buttons.
            if (answer->err != 0) return;
            card.m_data = answer->data;
            // `m_person` must be set before `addButtons`, which reads its relation.
            card.m_person = PersonRecord::fromData(answer->data);
            const std::int64_t id = foundation::integerValueOfText(card.m_uid);
            card.m_isFriend = isInFriendList(id) || isOwnId(id);
            card.addButtons();
            card.m_infoTable->reloadData();
        })));
}

void PersonDetailViewController::addButtons() {
    // Earlier buttons are removed first, so a second answer does not stack a second set.
    for (auto& button : m_buttons)
        button->removeFromSuperview();
    m_buttons.clear();
    const double width = screenWidth();
    // Example: for a friend, y starts at 257 + 20 = 277, and the two buttons sit at 277 and 337.
    double y = m_infoTable->frame().maxY() + firstButtonGap(m_isFriend, m_person.relation);
    std::weak_ptr<PersonDetailViewController> weak = self();
    for (const CardButton& kind : buttonsFor(m_isFriend, m_person.relation)) {
        // Buttons are inset 10 on each side.
        auto button = ui::Button::create(ui::ButtonType::Custom, {10, y, width - 20, kButtonHeight});
        button->setTitle(kind.title);
        button->setBackgroundColor(kind.blue ? buttonBlue() : ui::Color::white());
        button->setTitleColor(kind.blue ? ui::Color::white() : buttonBlue());
        button->setCornerRadius(3);
        // The action is copied into the closure, because `kind` dies with the loop.
        const Action action = kind.action;
        button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak, action] {
            auto card = weak.lock();
            if (!card) return;
            switch (action) {
            case Action::SendMessage:
                card->goToChat();
                break;
            case Action::AddFriend:
                card->addFrd();
                break;
            case Action::PersonalPosts:
                card->openPersonalPosts();
                break;
            }
        });
        // Below the wait indicator, should one be showing.
        if (m_waitView && m_waitView->superview() == view().get())
            view()->insertSubviewBelow(button, m_waitView.get());
        else
            view()->addSubview(button);
        m_buttons.push_back(button);
        // A step of 60 is the 45-high button plus a gap of 15.
        y += kButtonStep;
    }
}

// --- Table

int PersonDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Always two rows: identity in row 0 and full name in row 1.
    return 2;
}

std::optional<double> PersonDetailViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                          const ui::IndexPath&) {
    return kRowHeight;
}

std::optional<double> PersonDetailViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

std::shared_ptr<ui::TableViewCell>
PersonDetailViewController::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const double width = screenWidth();
    auto cell = tableView.dequeueReusableCellWithIdentifier("infoCell");
    // Only a new cell gets the value label. It gets the hairline at y 48.5, half a point above the
    // bottom of the 49-high row, only when made for row 0.
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "infoCell");
        cell->textLabel()->setFont(graphics::Font::systemFont(15));
        auto value = std::make_shared<ui::Label>(ui::Rect{82, 0, 100, kRowHeight});
        value->setTag(kValueLabelTag);
        value->setFont(graphics::Font::systemFont(15));
        value->setTextColor(ui::Color::lightGray());
        value->setTextAlignment(graphics::TextAlignment::Left);
        cell->contentView()->addSubview(value);
        if (indexPath.row == 0) cell->contentView()->addSubview(detailHairline({15, 48.5, width - 15, 0.5}));
    }
    // The frame is reset for each row, because a reused cell may have been laid out for the other
    // row.
    auto value = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTagShared(kValueLabelTag));
    if (indexPath.row == 0) {
        cell->textLabel()->setText("身份");
        value->setFrame({82, 0, 100, kRowHeight});
        // Before a record arrives the identity stays blank; after it, `identityText` turns `utype`
        // into text.
        value->setText(m_data ? PersonRecord::identityText(m_person.utype) : "");
    } else {
        cell->textLabel()->setText("真实姓名");
        value->setFrame({82, 0, width - 92, kRowHeight});
        // The full name is shown as stored, so it is empty before a record.
        value->setText(m_person.xm);
    }
    return cell;
}

// Rebuilt each time the table asks, so `m_headView` and `m_headImage` are replaced on every
// reload.
std::shared_ptr<ui::View> PersonDetailViewController::viewForHeaderInSection(ui::TableView&, int) {
    const double width = screenWidth();
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, kHeaderHeight});
    header->setBackgroundColor(pageColor());

    // A 57-point square centred on (39, 47.5), so its origin is (10.5, 19).
    m_headView = std::make_shared<ui::ImageView>(ui::Rect{39 - 28.5, 47.5 - 28.5, 57, 57});
    m_headView->setUserInteractionEnabled(true);
    if (m_data && !m_person.icon.empty())
        ContactsImages::loadHeadPicture(m_headView, Value(m_person.icon), kHeadPlaceholder);
    else
        m_headView->setImage(graphics::Image::named(kHeadPlaceholder));
    // The image held at this moment is kept and later handed to the personal-posts screen.
    m_headImage = m_headView->image();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<PersonDetailViewController> weak = self();
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto card = weak.lock()) card->showHeadPicture();
    });
    m_headView->addGestureRecognizer(tap);
    header->addSubview(m_headView);

    auto nick = std::make_shared<ui::Label>(ui::Rect{77, 26, view()->bounds().width() - 90, 20});
    nick->setFont(graphics::Font::systemFont(15));
    nick->setBackgroundColor(ui::Color::clear());
    nick->setText(m_person.nick);
    header->addSubview(nick);

    // Only "男" and "女" get an icon; any other value shows none.
    const char* genderIcon = m_person.xbm == "男"   ? "ic_personal_information_man.png"
                             : m_person.xbm == "女" ? "ic_personal_information_women.png"
                                                    : nullptr;
    if (genderIcon) {
        auto gender = std::make_shared<ui::ImageView>(ui::Rect{77, 55, 15, 15});
        gender->setImage(graphics::Image::named(genderIcon));
        header->addSubview(gender);
    }
    // A hairline at the header's bottom edge.
    header->addSubview(detailHairline({0, kHeaderHeight, width, 0.5}));
    return header;
}

void PersonDetailViewController::showHeadPicture() {
    if (!m_headView) return;
    // The photo address joins the file server with the record's icon path, and the head view is
    // passed with the photo.
    PhotoBrowsing::show(
        {ui::PhotoBrowserPhoto{format("%@%@", AppConfig::fileServer(), m_person.icon), m_headView}});
}

// --- Buttons

void PersonDetailViewController::lowerUnreadCount() {
    // Marks this user's conversation read and refreshes the chat badge with the remaining total,
    // if a tab bar controller exists.
    auto counts = UnreadCounts::current();
    counts.markRead(UnreadCounts::keyOf(foundation::integerValueOfText(m_uid)));
    if (auto tabs = tabBarController()) ChatBadge::show(*tabs, counts.total());
}

void PersonDetailViewController::goToChat() {
    auto nav = navigationController();
    // With `m_needBack` set, the button only pops this card: nothing is marked read and no
    // conversation is opened.
    if (m_needBack) {
        if (nav) nav->popViewController(true);
        return;
    }
    lowerUnreadCount();
    Screens::shared().conversation(nav, m_uid, "0", m_person.xm);
}

void PersonDetailViewController::openPersonalPosts() {
    // Passes the record's `utype`, nickname and the head image kept by the header.
    Screens::shared().personPosts(navigationController(), m_uid, Value(m_person.utype), m_person.nick,
                                  m_headImage);
}

void PersonDetailViewController::addFrd() {
    // `m_isNext` blocks a second request while one is pending. Every failure path resets it;
    // success leaves it false as the card leaves.
    if (!m_isNext) return;
    m_isNext = false;
    const SendFriendRequestRequest request{currentUser()->ssid(), foundation::integerValueOfText(m_uid)};
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<SendFriendRequestRequest>(), request.body()));
    m_transfers.push_back(send(request, net::weakCompletion(self(), [](PersonDetailViewController& card,
                                                                       const net::HttpResponse& response) {
                                   if (!response.ok()) {
                                       core::Log::line(format("Error: %@", response.error));
                                       card.m_isNext = true;
                                       return;
                                   }
                                   const auto answer = SendFriendRequestRequest::read(response.json);
                                   // An answer that cannot be read counts as -1 and so falls to
                                   // the default case.
                                   const int err = answer ? answer->err : -1;
                                   switch (err) {
                                   case 0:
                                       toastCentre("成功发送好友申请");
                                       // The card is leaving: a tap while it slides away must
                                       // not send the request again.
                                       if (auto nav = card.navigationController())
                                           nav->popToRootViewController(true);
                                       break;
                                   case 2:
                                       // Error 2 and error 8 each show their own toast and
                                       // re-enable the button.
                                       toastCentre("未找到相关用户");
                                       card.m_isNext = true;
                                       break;
                                   case 8:
                                       toastCentre("好友关系已存在");
                                       card.m_isNext = true;
                                       break;
                                   default:
                                       // Any other answer shows nothing, but the button takes taps again.
                                       card.m_isNext = true;
                                       break;
                                   }
                               })));
}

// --- More menu and deleting the friend

void PersonDetailViewController::showMoreMenu() {
    std::weak_ptr<PersonDetailViewController> weak = self();
    auto window = ui::Application::shared().keyWindowShared();
    // The menu is hosted on the key window if there is one, otherwise on the card's own view, and
    // is anchored near the right edge.
    ui::View& host = window ? static_cast<ui::View&>(*window) : *view();
    ui::PopupMenu::showMenuInView(host, {screenWidth() - 70, 13, 20, 50}, {{"删除好友", nullptr, [weak] {
                                                                                if (auto card = weak.lock())
                                                                                    card->deleteFriend();
                                                                            }}});
}

void PersonDetailViewController::deleteFriend() {
    // Only asks; the request is sent from the alert delegate when "确定" (index 1) is chosen.
    auto alert = std::make_shared<ui::AlertView>(
        "删除好友", "把好友删除,将同时删除与该好友的聊天记录,同时会将我从对方的通讯录删除", self(), "取消",
        std::vector<std::string>{"确定"});
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void PersonDetailViewController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
    // On the no-user alert, any button pops the card.
    if (alertView.tag() == kNoUserAlertTag) {
        if (auto nav = navigationController()) nav->popViewController(true);
        return;
    }
    // Index 0 is "取消". Alerts with other tags are ignored.
    if (alertView.tag() != kDeleteAlertTag || buttonIndex == 0) return;
    // An empty uid, missing network or missing session gives the failure toast on the card's own
    // view.
    if (!canSend() || m_uid.empty()) {
        Toast::makeToast(*view(), "本次操作失败，请重试");
        return;
    }
    const DeleteFriendContactRequest request{currentUser()->ssid(), m_uid};
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<DeleteFriendContactRequest>(), request.body()));
    m_transfers.push_back(send(
        request,
        net::weakCompletion(self(), [](PersonDetailViewController& card, const net::HttpResponse& response) {
            if (!response.ok()) {
                core::Log::line(format("Error: %@", response.error));
                Toast::makeToast(*card.view(), "本次操作失败，请重试");
                return;
            }
            const auto answer = DeleteFriendContactRequest::read(response.json);
            // An unreadable answer or a nonzero error does nothing: no toast and no pop.
            if (!answer || answer->err != 0) return;
            auto session = currentUser();
            const std::int64_t id = foundation::integerValueOfText(card.m_uid);
            // Rebuilds the friend list without every entry equal to this id, keeping the other
            // entries in order.
            if (session->contacts().allFriendUIDArray.isArray()) {
                foundation::Array kept;
                for (const Value& entry : session->contacts().allFriendUIDArray.items())
                    if (entry.integerValue() != id) kept.push_back(entry);
                session->contacts().allFriendUIDArray = Value(std::move(kept));
            }
            // The notification lets friend lists elsewhere refresh before the card pops to the
            // root.
            foundation::NotificationCenter::defaultCenter().post(Notifications::kNeedRefreshFriendList);
            toastCentre("删除成功");
            if (auto nav = card.navigationController()) nav->popToRootViewController(true);
        })));
}

} // namespace school

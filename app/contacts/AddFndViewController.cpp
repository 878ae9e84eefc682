/*
 * Add-friend screen with an account field, the user's own account and QR code, and a scan button.
 * Every path ends in sendRequestOfAddNewFriendWithNumber: the search button, the entry screen's
 * kLoadResult notification, or a scan result. That method checks the connection, sends a user
 * lookup, and by the answer's err shows an alert or toast, or opens the personal centre or the
 * person's card. Requests are kept in m_transfers and cancelled by the destructor, and closures
 * hold the screen weakly. After the user has been told, a scan screen on top of the stack is made
 * to read again.
 */
#include "contacts/AddFndViewController.h"

#include "common/navigation/ScanScreen.h"
#include "common/navigation/ScanViewStyle.h"
#include "common/navigation/Screens.h"
#include "common/requests/SelectUserInfoRequest.h"
#include "common/session/CurrentUser.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/BlockAlerts.h"
#include "common/widgets/Toast.h"
#include "contacts/searchViewController.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/media/QRCode.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// A network status other than 0 and a non-empty session id are both required before any lookup is
// sent.
bool canSend() {
    auto session = currentUser();
    return session->connection().networkStatus != 0 && !session->ssid().empty();
}

// "未找到相关用户" stays this long; and after it, or after an answer that says nothing to the
// user, the scan screen reads again only then: a camera still on the code would ask again at
// every frame.
constexpr double kNobodySeconds = 2.0;

// An alert with the one button "确定"; `then` runs when it is pressed.
void alert(const std::string& title, const std::string& message, std::function<void()> then = {}) {
    // With no `then`, the alert is shown plainly. Otherwise the block runs on any button index,
    // since there is only one button.
    auto shown = std::make_shared<ui::AlertView>(title, message, nullptr, "确定");
    if (!then) {
        shown->show();
        return;
    }
    AlertViewBlock::showWithBlock(*shown, [then = std::move(then)](int) { then(); });
}

} // namespace

AddFndViewController::AddFndViewController() = default;

AddFndViewController::~AddFndViewController() {
    // Lookups still pending are cancelled along with the screen.
    for (auto& transfer : m_transfers)
        transfer.cancel();
}

std::shared_ptr<AddFndViewController> AddFndViewController::self() {
    return sharedAs<AddFndViewController>();
}

std::shared_ptr<graphics::Image> AddFndViewController::createQRWithString(const std::string& text,
                                                                          ui::Size size,
                                                                          const ui::Color& color,
                                                                          const ui::Color& bkColor) {
    return media::QRCode::create(text, size, color, bkColor, ui::Screen::main().scale());
}

void AddFndViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The entry screen it presents answers through this: its view is loaded by then.
    m_loadResult = observe(self(), Notifications::kLoadResult, &AddFndViewController::loadResult);
    setTitle("添加好友");
    const double width = ui::Screen::main().size().width;
    view()->setBackgroundColor(ui::Color::rgb(239, 239, 244));
    std::weak_ptr<AddFndViewController> weak = self();

    numTextField = std::make_shared<ui::TextField>(ui::Rect{15, 80, width - 100, 40});
    numTextField->setBackgroundColor(ui::Color::white());
    numTextField->setCornerRadius(5);
    numTextField->setClipsToBounds(true);
    numTextField->setPlaceholder("请输入对方帐号");
    numTextField->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 10, 40}));
    numTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
    // The field is never edited in place: its delegate opens the search screen instead, as
    // textFieldShouldBeginEditing returns false.
    numTextField->setDelegate(self());
    view()->addSubview(numTextField);

    searchButton = ui::Button::create(ui::ButtonType::Custom, {width - 75, 80, 60, 40});
    searchButton->setTitle("查找");
    searchButton->setBackgroundColor(ui::Color::rgb(30, 170, 241));
    searchButton->setTitleColor(ui::Color::white());
    searchButton->setCornerRadius(5);
    searchButton->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto s = weak.lock()) s->addMsg();
    });
    view()->addSubview(searchButton);

    myAcc = std::make_shared<ui::Label>(ui::Rect{15, 135, width - 30, 20});
    myAcc->setFont(graphics::Font::systemFont(15));
    myAcc->setText(format("我的帐号：%@", currentUser()->identity().account));
    view()->addSubview(myAcc);

    qrcodeIcon = std::make_shared<ui::ImageView>(ui::Rect{width / 2 - 90, 170, 180, 180});
    // Drawn at the image view's own 180 by 180 size, so it needs no scaling.
    qrcodeIcon->setImage(createQRWithString(format("0:%@", currentUser()->identity().account),
                                            qrcodeIcon->frame().size, ui::Color::black(),
                                            ui::Color::white()));
    view()->addSubview(qrcodeIcon);

    scanButton = ui::Button::create(ui::ButtonType::Custom, {15, 370, width - 30, 44});
    scanButton->setTitle("扫一扫");
    scanButton->setBackgroundColor(ui::Color::white());
    scanButton->setTitleColor(ui::Color::rgb(30, 170, 241));
    scanButton->setCornerRadius(5);
    scanButton->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto s = weak.lock()) s->qrcode();
    });
    view()->addSubview(scanButton);
}

bool AddFndViewController::textFieldShouldBeginEditing(ui::TextField&) {
    // Returning false keeps the keyboard down while the search screen is presented.
    presentViewController(std::make_shared<searchViewController>(), false);
    return false;
}

void AddFndViewController::showWait() {
    // Only users with the parent bit (1) see the wait overlay; other users' lookups run without
    // one.
    if (!(currentUser()->identity().utype.integerValue() & 1)) return;
    // Any earlier overlay is removed first, so two never stack.
    hideWait();
    m_waitView = std::make_shared<ui::ProgressHUD>(view()->bounds());
    view()->addSubview(m_waitView);
    m_waitView->setColor(ui::Color::white(0.0, 0.4));
    m_waitView->setLabelText("发送中...");
    m_waitView->show(true);
}

void AddFndViewController::hideWait() {
    if (!m_waitView) return;
    m_waitView->hide(true);
    m_waitView.reset();
}

void AddFndViewController::loadResult(const foundation::Notification& note) {
    if (!canSend()) {
        alert("无法连接到服务器，请稍后再试", "");
        return;
    }
    // An empty "num" goes on through to the "请输入要添加的帐号" alert in
    // sendRequestOfAddNewFriendWithNumber.
    const std::string num = note.userInfo["num"].stringValue();
    if (numTextField) numTextField->setText(num);
    showWait();
    sendRequestOfAddNewFriendWithNumber(num);
}

void AddFndViewController::addMsg() {
    // Empty text sends nothing. The account is normalised before the comparison with the user's
    // own, and the field shows the normalised form.
    if (numTextField->text().empty()) return;
    const std::string num = searchViewController::normalisedAccount(numTextField->text());
    numTextField->setText(num);
    if (num == currentUser()->identity().account) {
        Toast::makeToast(*view(), "不能添加自己为朋友");
        return;
    }
    showWait();
    sendRequestOfAddNewFriendWithNumber(num);
}

void AddFndViewController::qrcode() {
    std::weak_ptr<AddFndViewController> weak = self();
    Screens::shared().scan(navigationController(), "isAddFriend",
                           ScanViewStyle::corners(1, "CodeScan.bundle/qrcode_scan_light_green"),
                           "将取景框对准好友的二维码即可扫描", [weak](const std::string& account) {
                               if (auto s = weak.lock()) s->sendRequestOfAddNewFriendWithNumber(account);
                           });
}

void AddFndViewController::scanAgain() {
    auto nav = navigationController();
    // Acts only when a ScanScreen is on top of the stack. After a typed account no scan screen is
    // open, so nothing happens.
    if (auto scan = std::dynamic_pointer_cast<ScanScreen>(nav ? nav->topViewController() : nullptr))
        scan->scanAgain();
}

void AddFndViewController::sendRequestOfAddNewFriendWithNumber(const std::string& number) {
    std::weak_ptr<AddFndViewController> weak = self();
    // A scanned account is looked up with the scan screen open beneath: once an alert or a
    // toast has told the user, that screen reads again (after a typed account none is open).
    const auto thenScanAgain = [weak] {
        if (auto s = weak.lock()) s->scanAgain();
    };
    // Every early return hides the overlay that the caller may have shown.
    if (number.empty()) {
        hideWait();
        alert("", "请输入要添加的帐号");
        return;
    }
    if (!canSend()) {
        hideWait();
        alert("无法连接到服务器，请稍后再试", "", thenScanAgain);
        return;
    }
    const SelectUserInfoRequest request{currentUser()->ssid(), number};
    core::Log::line(format("HTTPS Request >>> %@", urlOf<SelectUserInfoRequest>()));
    m_transfers.push_back(
        send(request, net::weakCompletion(self(), [thenScanAgain](AddFndViewController& screen,
                                                                  const net::HttpResponse& response) {
                 // A failed transfer shows an alert, rearms the scan and hides the overlay.
                 if (!response.ok()) {
                     core::Log::line(format("Error: %@", response.error));
                     alert("", "请求失败，请重试", thenScanAgain);
                     screen.hideWait();
                     return;
                 }
                 screen.hideWait();
                 // Rearms the scan only after kNobodySeconds. It is called within this completion,
                 // while `screen` is still valid.
                 const auto scanAgainLater = [&screen, thenScanAgain] {
                     core::performAfter(screen.self(), core::seconds(kNobodySeconds), thenScanAgain);
                 };
                 const auto answer = SelectUserInfoRequest::read(response.json);
                 // An answer that cannot be read is logged and only rearms the scan, telling the
                 // user nothing.
                 if (!answer) {
                     core::Log::line(format("Error: %@", answer.error().message));
                     scanAgainLater();
                     return;
                 }
                 // err 8 and err 2 get their own messages, and 0 means a user was found. Any other
                 // value shows nothing and only rearms the scan.
                 if (answer->err == 8) {
                     alert("好友关系已存在", "", thenScanAgain);
                 } else if (answer->err == 2) {
                     Toast::makeToastOnKeyWindow("未找到相关用户", kNobodySeconds, "center");
                     scanAgainLater();
                 } else if (answer->err == 0) {
                     auto nav = screen.navigationController();
                     // The identity holds the user's own uid as text, so both sides are compared
                     // as integers. Finding oneself opens the personal centre instead of a card.
                     if (answer->uid.integerValue() ==
                         foundation::integerValueOfText(currentUser()->identity().uid)) {
                         Screens::shared().personalCentre(nav);
                         return;
                     }
                     // The icon key is stored under the uid's text before the card that shows it
                     // opens.
                     Util::setIconKey(answer->icon, Value(answer->uid.describe()));
                     Screens::shared().personCard(nav, answer->uid.describe());
                 } else {
                     // An ended session, a refusal, a failure of the service: nothing to show.
                     scanAgainLater();
                 }
             })));
}

} // namespace school

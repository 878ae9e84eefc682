/*
 * Builds and drives the log-in screen: an account field, a password field, a QR-scan button,
 * sign-up and help links, and a log-in button that is enabled only while both fields hold text.
 * viewDidLoad lays out the views, starts the HTML guide overlay and registers for the
 * authentication answer and session events. viewWillAppear and viewWillDisappear add and remove
 * the keyboard observers and reset the fields. The m_canLogin flag is set whenever the screen
 * hands off to the scanner or the help page, and it stops the last log-in from being filled back
 * in when the screen reappears. m_rememberedDigest marks a password field that shows a stored
 * record rather than typed text.
 */
#include "shell/LoginViewController.h"

#include "common/longconn/SocketCodes.h"
#include "common/navigation/ScanViewStyle.h"
#include "common/navigation/Screens.h"
#include "common/session/AppConfig.h"
#include "common/session/Notifications.h"
#include "common/session/RegData.h"
#include "common/session/Util.h"
#include "common/storage/DataPacker.h"
#include "common/widgets/Toast.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "shell/CheckVersionModel.h"
#include "shell/HtmlGuaidOverlay.h"

namespace school {

using graphics::Color;
using graphics::Font;
using ui::Rect;

LoginViewController::LoginViewController() = default;

LoginViewController::~LoginViewController() {
    // At the program's end the run loop (and its centre) may be gone before the screens.
    if (auto* loop = core::RunLoop::currentOrNull())
        foundation::NotificationCenter::of(*loop).removeObserver(this);
}

// Picks the background for the screen size: 320×480 gives "7-2.png", 320×568 "7-3.png", width 375
// "7-4.png", 414 "7-5.png" and 768 "7-6.png". Any other size keeps number 0 and gives "7-0.png".
std::string LoginViewController::backgroundImageName(double width, double height) {
    int number = 0;
    if (width == 320 && height == 480)
        number = 2;
    else if (width == 320 && height == 568)
        number = 3;
    else if (width == 375)
        number = 4;
    else if (width == 414)
        number = 5;
    else if (width == 768)
        number = 6;
    return "7-" + std::to_string(number) + ".png";
}

void LoginViewController::viewDidLoad() {
    // The background is added first so it stays beneath every view added later.
    setBackGroundImage();
    m_guide = HtmlGuaidOverlay::create();
    m_guide->selectHtmlInfo();
    initMainView();
    loadIconDic();
    loadCoverDic();
    std::weak_ptr<LoginViewController> weakSelf = sharedAs<LoginViewController>();
    // The closure holds only a weak reference, so the guide never keeps the controller alive.
    m_guide->htmlGuaidPath(view(), [weakSelf] {
        if (auto self = weakSelf.lock()) self->guidePageDidEnd();
    });
    // A page told of before the view loaded (setIsHtmlEnd) holds the tab bar back as well.
    m_isHtmlEnd = m_isHtmlEnd && m_guide->isHtmlEnd();
    // Kept for the life of the screen, registered exactly once.
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<LoginViewController> weak = sharedAs<LoginViewController>();
    // The handle returned is kept in m_authentication, so the registration is tied to this member.
    m_authentication = observeCode<AuthenticationAnswer>(weak, &LoginViewController::Authentication);
    // The main tab bar handles these, but it comes only after the authentication answer.
    for (const char* name : {Notifications::kLoginedSomewhere, Notifications::kRelogin}) {
        // Removing before adding keeps one observer per name even if this runs again.
        center.removeObserver(this, name);
        center.addObserver(shared_from_this(), name, [weak](const foundation::Notification& n) {
            if (auto self = weak.lock()) self->sessionEventBeforeMainTabBar(n.name);
        });
    }
}

void LoginViewController::setBackGroundImage() {
    const auto size = ui::Screen::main().size();
    m_background = ui::ImageView::create(view()->bounds());
    m_background->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // The image name comes from the screen size, not the view size, while the view follows its
    // superview through the autoresizing mask.
    m_background->setImage(graphics::Image::named(backgroundImageName(size.width, size.height)));
    view()->addSubview(m_background);
}

void LoginViewController::initMainView() {
    // Labels are made with a clear background here anyway, so nothing is set for all of them.
    const auto screen = ui::Screen::main().size();
    const double W = screen.width;
    const double H = screen.height;
    // Phone layout scales a 320-wide design. At W = 375, s = 1.171875, so the head icon's y of 244
    // becomes about 285.9.
    const double s = W / 320;
    const bool phone = DataPacker::isiPhone();
    // The pad rectangles are fixed points and do not scale with s.
    auto pick = [phone](Rect onPhone, Rect onPad) { return phone ? onPhone : onPad; };

    auto root = view();
    auto headIcon = ui::ImageView::create(pick({30 * s, 244 * s, 23 * s, 23 * s}, {146, 442, 39, 39}));
    headIcon->setImage(graphics::Image::named("log_head.png"));
    auto lockIcon = ui::ImageView::create(pick({30 * s, 294 * s, 23 * s, 23 * s}, {146, 532, 39, 39}));
    lockIcon->setImage(graphics::Image::named("log_lock.png"));
    auto accountLine = ui::Label::create(pick({73 * s, 280 * s, W - 103 * s, 1}, {228, 506, 394, 1}));
    accountLine->setBackgroundColor(Color::white());
    auto passwordLine = ui::Label::create(pick({73 * s, 330 * s, W - 103 * s, 1}, {228, 596, 394, 1}));
    passwordLine->setBackgroundColor(Color::white());
    root->addSubview(headIcon);
    root->addSubview(lockIcon);
    root->addSubview(accountLine);
    root->addSubview(passwordLine);

    std::weak_ptr<LoginViewController> weak = sharedAs<LoginViewController>();
    auto delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    // Captures by reference, which is fine because it is only called within this method. Every
    // field gets the controller as delegate and re-checks the log-in button on each edit.
    auto makeField = [&](Rect frame) {
        auto field = ui::TextField::create(frame);
        field->setBackgroundColor(Color::clear());
        field->setFont(Font::systemFont(15));
        field->setTextColor(Color::white());
        field->setDelegate(delegate);
        field->addTarget(weak, ui::ControlEvent::EditingChanged, [weak] {
            if (auto self = weak.lock()) self->textFieldDidChange();
        });
        return field;
    };
    m_account = makeField(pick({73 * s, 240 * s, 180 * s, 30 * s}, {228, 416, 350, 90}));
    // The number pad suits the numeric IDs and phone numbers the placeholder asks for.
    m_account->setPlaceholder("学籍号/手机号码");
    m_account->setPlaceholderColor(Color::white());
    m_account->setKeyboardType(ui::KeyboardType::NumberPad);
    m_password = makeField(pick({73 * s, 290 * s, 180 * s, 30 * s}, {228, 506, 350, 90}));
    m_password->setSecureTextEntry(true);

    auto qrIcon = ui::ImageView::create(pick({W - 51 * s, 243 * s, 21 * s, 21 * s}, {586, 440, 36, 36}));
    qrIcon->setImage(graphics::Image::named("log_dimensional.png"));
    // The tap target is slightly larger than the QR icon and sits over it.
    m_scanBtn = ui::Button::create(ui::ButtonType::Custom,
                                   pick({W - 51 * s, 244 * s, 30 * s, 30 * s}, {573, 433, 51, 51}));
    m_scanBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->gotoTwoDimensional();
    });
    root->addSubview(m_account);
    root->addSubview(m_password);
    root->addSubview(m_scanBtn);
    root->addSubview(qrIcon);

    // Screens wider than 320 get 14-point links, narrower ones 13.
    const Font linkFont = Font::systemFont(W > 320 ? 14 : 13);
    m_signUpBtn = ui::Button::create(ui::ButtonType::Custom, {0, 0, 140, 30});
    // Centred horizontally, 30 points above the bottom edge.
    m_signUpBtn->setCenter({W * 0.5, H - 30});
    m_signUpBtn->setTitle("新用户？立即注册>");
    m_signUpBtn->titleLabel()->setFont(linkFont);
    m_signUpBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->goToRegView();
    });
    root->addSubview(m_signUpBtn);

    m_loginBtn = ui::Button::create(ui::ButtonType::Custom,
                                    pick({32 * s, 350 * s, W - 62 * s, 44 * s}, {146, 636, 476, 80}));
    m_loginBtn->setBackgroundColor(Color::white());
    m_loginBtn->setCornerRadius(5);
    m_loginBtn->setTitle("登录");
    m_loginBtn->setTitleColor(Color::rgb(3, 169, 244));
    m_loginBtn->setTitleColor(Color::gray(), ui::ControlState::Disabled);
    // Starts disabled; textFieldDidChange turns it on once both fields are non-empty.
    m_loginBtn->setEnabled(false);
    m_loginBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->beforePerformLogin();
    });
    root->addSubview(m_loginBtn);

    // The frame is read after creation so the help link can line up with the log-in button.
    const Rect login = m_loginBtn->frame();
    m_problemBtn =
        ui::Button::create(ui::ButtonType::Custom, pick({login.maxX() - 114, 404 * s, 120, 24},
                                                        {login.maxX() - 120, login.maxY() + 24, 120, 24}));
    m_problemBtn->setTitle("登录遇到困难？");
    m_problemBtn->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    m_problemBtn->titleLabel()->setFont(linkFont);
    m_problemBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->retrievePassword();
    });
    root->addSubview(m_problemBtn);
}

void LoginViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<LoginViewController> weak = sharedAs<LoginViewController>();
    // Clearing first keeps one observer of each kind across repeated appearances.
    // viewWillDisappear removes them again.
    center.removeObserver(this, ui::kKeyboardWillShowNotification);
    center.removeObserver(this, ui::kKeyboardWillHideNotification);
    center.addObserver(shared_from_this(), ui::kKeyboardWillShowNotification,
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->keyboardShow(n);
                       });
    center.addObserver(shared_from_this(), ui::kKeyboardWillHideNotification,
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->keyboardHide(n);
                       });
    observeFillInLastLoginData();
    ui::Application::shared().setStatusBarHidden(false);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    // After a scan or the help page, m_canLogin is true, so the fields are not overwritten with
    // the stored last log-in.
    if (!m_canLogin) fillInLastLoginData();
}

void LoginViewController::observeFillInLastLoginData() {
    // A repeated appearance must not register it a second time.
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this, Notifications::kFillInLastLoginData);
    std::weak_ptr<LoginViewController> weak = sharedAs<LoginViewController>();
    center.addObserver(shared_from_this(), Notifications::kFillInLastLoginData,
                       [weak](const foundation::Notification&) {
                           // A fill-in request from elsewhere leads straight to startLogin.
                           if (auto self = weak.lock()) self->startLogin();
                       });
    // A version check that ends without letting the log-in go on leaves the screen usable.
    center.removeObserver(this, CheckVersionModel::kCheckEndedWithoutLoginNotification);
    center.addObserver(shared_from_this(), CheckVersionModel::kCheckEndedWithoutLoginNotification,
                       [weak](const foundation::Notification&) {
                           if (auto self = weak.lock()) {
                               // The waiting overlay is removed and the button state is recomputed
                               // from the current fields.
                               self->waitViewHide();
                               self->textFieldDidChange();
                           }
                       });
}

void LoginViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Leaving the screen wipes both fields and the remembered record, so a later appearance starts
    // from a disabled button. The fill-in and version-check observers stay registered.
    m_account->setText("");
    m_password->setText("");
    m_rememberedDigest.reset();
    m_loginBtn->setEnabled(false);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this, ui::kKeyboardWillShowNotification);
    center.removeObserver(this, ui::kKeyboardWillHideNotification);
}

void LoginViewController::touchesBegan(const ui::Touches&) {
    // A tap anywhere outside the fields dismisses the keyboard.
    m_account->resignFirstResponder();
    m_password->resignFirstResponder();
}

void LoginViewController::waitViewShow() {
    // Any overlay already shown is dropped at once, so only one is on screen.
    if (m_waitView) m_waitView->hide(false);
    m_waitView = std::make_shared<ui::ProgressHUD>(view()->bounds());
    view()->addSubview(m_waitView);
    m_waitView->setColor(Color::white(0.0, 0.4));
    m_waitView->setLabelText("正在登录...");
    m_waitView->show(true);
}

void LoginViewController::waitViewHide() {
    // Does nothing when no overlay is shown, so it can be called more than once.
    if (!m_waitView) return;
    m_waitView->hide(true);
    m_waitView.reset();
}

void LoginViewController::textFieldDidChange() {
    // The password field clears when editing begins: it no longer stands for the record.
    if (m_password->text().empty()) m_rememberedDigest.reset();
    // Example: an account of "123" with an empty password leaves the button disabled.
    m_loginBtn->setEnabled(!m_account->text().empty() && !m_password->text().empty());
}

bool LoginViewController::textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange,
                                                          const std::string& replacement) {
    // Edits to the account field, or to a password the user typed, go through unchanged.
    if (&field != m_password.get() || !m_rememberedDigest) return true;
    // The field stands for the remembered digest: any edit starts a new password.
    m_rememberedDigest.reset();
    // The replacement becomes the whole text. Returning false stops the field from applying the
    // edit again. Typing "a" over a remembered record leaves exactly "a".
    m_password->setText(replacement);
    textFieldDidChange();
    return false;
}

namespace {

double animationDuration(const foundation::Notification& notification) {
    // The lift and drop use the keyboard's own animation time, so the view moves in step with it.
    return notification.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
}

} // namespace

void LoginViewController::keyboardShow(const foundation::Notification& notification) {
    std::weak_ptr<ui::View> weak = view();
    ui::View::animate(animationDuration(notification), [weak] {
        // The whole view moves up by kKeyboardLift so the fields stay above the keyboard. The weak
        // reference lets the view go if the screen closes mid-animation.
        if (auto v = weak.lock()) v->setTransform(graphics::Transform::translation(0, -kKeyboardLift));
    });
}

void LoginViewController::keyboardHide(const foundation::Notification& notification) {
    std::weak_ptr<ui::View> weak = view();
    ui::View::animate(animationDuration(notification), [weak] {
        // Identity undoes the lift whatever its size.
        if (auto v = weak.lock()) v->setTransform(graphics::Transform::identity());
    });
}

void LoginViewController::gotoTwoDimensional() {
    m_account->resignFirstResponder();
    m_password->resignFirstResponder();
    // The keyboard is dismissed before the scanner is pushed.
    loginScanWithType("isLogin");
}

void LoginViewController::loginScanWithType(const std::string& type) {
    std::optional<std::string> tip;
    // Only "isLogin" and "isReg" get a tip; any other type passes no tip.
    if (type == "isLogin")
        tip = "扫描电子学生证或禾岚名片上的二维码可以快速输入帐号";
    else if (type == "isReg")
        tip = "将取景框对准二维码即可自动扫描";
    std::weak_ptr<LoginViewController> weak = sharedAs<LoginViewController>();
    // Set before the scanner is pushed so that, on return, viewWillAppear leaves the scanned text
    // in place.
    m_canLogin = true;
    Screens::shared().scan(navigationController(), type,
                           ScanViewStyle::corners(2, "CodeScan.bundle/qrcode_scan_light_green"),
                           std::move(tip), [weak](const std::string& text) {
                               // The scanned text becomes the account, whatever the scan mode.
                               if (auto self = weak.lock()) self->m_account->setText(text);
                           });
}

void LoginViewController::goToRegView() {
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, nullptr, "取消", "我是学生",
                                                   std::vector<std::string>{"我是家长", "我是教师"});
    sheet->setDelegate(sharedAs<LoginViewController>());
    sheet->setActionSheetStyle(ui::ActionSheetStyle::BlackTranslucent);
    // The tag lets actionSheetClickedButtonAtIndex ignore any other sheet that shares this
    // delegate.
    sheet->setTag(kSignUpSheetTag);
    sheet->showInView(*view());
}

void LoginViewController::willPresentActionSheet(ui::ActionSheet& actionSheet) {
    // Every button on the sheet, cancel included, is drawn red.
    for (const auto& button : actionSheet.buttons())
        button->setTitleColor(Color::red());
}

void LoginViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
    // Index 0 gives utype 4, 1 gives 1 and 2 gives 2. Any other index returns without touching the
    // registration data or opening the scanner.
    if (actionSheet.tag() != kSignUpSheetTag) return;
    int utype = 0;
    switch (buttonIndex) {
    case 0:
        utype = 4;
        break;
    case 1:
        utype = 1;
        break;
    case 2:
        utype = 2;
        break;
    default:
        return;
    }
    // The user type is stored before scanning so the registration flow can read it after the scan.
    Util::getRegData()->regInfo.set("utype", utype);
    loginScanWithType("isReg");
}

void LoginViewController::retrievePassword() {
    m_account->resignFirstResponder();
    m_password->resignFirstResponder();
    // The configured web site's own scheme: https when the site is served over https.
    Screens::shared().webPage(navigationController(), AppConfig::webServer() + "/loginProblem/problem.html");
    // Set after pushing the page, so that returning skips the last-log-in fill-in.
    m_canLogin = true;
}

void LoginViewController::toast(const std::string& message) {
    // Shows the message with the toast's default duration and position.
    Toast::makeToast(*view(), message);
}

void LoginViewController::toast(const std::string& message, double duration, const char* position) {
    // The position string is passed to Toast unchanged.
    Toast::makeToast(*view(), message, duration, position);
}

} // namespace school

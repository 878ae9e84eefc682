/*
 * Ends sign-up with a welcome picture chosen by screen size, a tip naming the login account, and
 * "进入应用". Pressing it with a network shows a HUD and sends GetUserByUidRequest for the session's
 * ssid and uid. answered copies the record into the current user, stores the icon key and maps the
 * sign-up account to the uid in AccountUidInfoDic, writing it to its plist when a path is set. It
 * then hides the HUD and has Screens show the main tab bar. Every failure hides the HUD; only err
 * 2 also raises an alert.
 */
#include "signup/RegFinishViewController.h"

#include "common/navigation/Screens.h"
#include "common/requests/GetUserByUidRequest.h"
#include "common/session/RegData.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Image.h"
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

// Only 320 × 480 and 320 × 568 match on height; widths 375 and 414 match at any height, and every
// other size, 390 for one, gives 6.
int RegFinishViewController::welcomePictureNumber(double width, double height) {
    if (width == 320 && height == 480) return 2;
    if (width == 320 && height == 568) return 3;
    if (width == 375) return 4;
    if (width == 414) return 5;
    return 6;
}

void RegFinishViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    const ui::Size screen = ui::Screen::main().size();
    const double width = screen.width;

    // A 375-point-wide screen loads "Reg_welcome_4.png".
    m_welcomePicture = format("Reg_welcome_%d.png", welcomePictureNumber(width, screen.height));
    // The picture fills the top 60 %; the tip sits 10 points under it and the button 60.
    m_BackImg = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, screen.height * 0.6});
    m_BackImg->setImage(graphics::Image::named(m_welcomePicture));
    view()->addSubview(m_BackImg);

    m_tipLb = ui::Label::create({15, screen.height * 0.6 + 10, width - 30, 30});
    m_tipLb->setTextAlignment(ui::TextAlignment::Center);
    m_tipLb->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    m_tipLb->setTextColor(AccountLook::hintGrey());
    m_tipLb->setText("记得用你的学籍号登录哟~");
    const std::int64_t utype = Util::getRegData()->regInfo["utype"].integerValue();
    // utype 1 or 2 swaps the student-number tip for the phone-number one.
    if (utype == 2 || utype == 1) m_tipLb->setText("记得用你的手机号登录哟~");
    view()->addSubview(m_tipLb);

    m_logAppBtn = AccountLook::makeActionButton({30, screen.height * 0.6 + 60, width - 60, 42}, "进入应用");
    std::weak_ptr<RegFinishViewController> weak = sharedAs<RegFinishViewController>();
    m_logAppBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->logAppBtnPressed();
    });
    view()->addSubview(m_logAppBtn);
}

void RegFinishViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void RegFinishViewController::logAppBtnPressed() {
    auto user = Util::getCurrentUserInfo();
    // Without a network there is only the alert: no HUD and no request.
    if (user->connection().networkStatus == 0) {
        std::make_shared<ui::AlertView>("网络无法连接", "请检查网络设置后重试", nullptr, "确定")->show();
        return;
    }
    // A second press hides the earlier HUD without animation before a new one is added.
    if (m_HUD) m_HUD->hide(false);
    m_HUD = std::make_shared<ui::ProgressHUD>(view()->bounds());
    view()->addSubview(m_HUD);
    m_HUD->setColor(ui::Color::white(0.0, 0.4));
    m_HUD->setLabelText("正在登录中...");
    m_HUD->show(true);
    core::Log::line("网络是已连接状态，直接发送请求");
    const GetUserByUidRequest request{user->ssid(), user->identity().uid};
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<GetUserByUidRequest>(), request.body()));
    send(request, net::weakCompletion(sharedAs<RegFinishViewController>(),
                                      [](RegFinishViewController& self, const net::HttpResponse& response) {
                                          self.answered(response);
                                      }));
}

void RegFinishViewController::answered(const net::HttpResponse& response) {
    // A transport failure only hides the HUD, so the button can be pressed again.
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        AccountLook::hideIndicator(m_HUD);
        return;
    }
    core::Log::line(format("HTTPS Response: %@", response.json));
    const auto answer = GetUserByUidRequest::read(response.json);
    // An unreadable answer and any non-zero err stop here; only err 2 raises an alert.
    if (!answer || answer->err != 0) {
        AccountLook::hideIndicator(m_HUD);
        if (answer && answer->err == 2)
            std::make_shared<ui::AlertView>("请求帐号不存在", "", nullptr, "确定")->show();
        return;
    }
    auto user = Util::getCurrentUserInfo();
    user->identity().sjhm = answer->sjhm;
    user->identity().uid = answer->uid;
    user->identity().xbm = answer->xbm;
    user->identity().nickname = answer->nick;
    // With no icon the key is set with an empty Value.
    Util::setIconKey(answer->icon ? Value(*answer->icon) : Value(), Value(answer->uid));
    user->identity().utype = answer->utype;
    user->identity().xm = answer->xm;
    // Missing icon and cover become empty strings.
    user->setIcon(answer->icon.value_or(""));
    user->setCoverImag(answer->topIcon.value_or(""));
    // Keyed by the account the sign-up was made for: the phone number, or the person number.
    const std::string account = Util::getRegData()->regInfo["account"].stringValue();
    // The map is touched only when both the sign-up account and the uid are non-empty.
    if (!account.empty() && !answer->uid.empty()) {
        // Any value that is not a dictionary is replaced by an empty one before the entry is set.
        if (!user->contacts().AccountUidInfoDic.isDictionary())
            user->contacts().AccountUidInfoDic = Value(foundation::Dictionary{});
        user->contacts().AccountUidInfoDic.set(account, answer->uid);
        // Written only when a path is known; a failed write goes to core::Log::failed.
        if (!user->paths().AccountUidInfoDicPath.empty())
            core::Log::failed(foundation::PropertyList::writeFile(user->paths().AccountUidInfoDicPath,
                                                                  user->contacts().AccountUidInfoDic));
    }
    AccountLook::hideIndicator(m_HUD);
    Screens::shared().mainTabBar(navigationController());
}

} // namespace school

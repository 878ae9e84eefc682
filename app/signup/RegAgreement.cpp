/*
 * Adds the agreement line under a sign-up button and opens the agreement page. add places a
 * 90-point lead label and two 95-point links in a 280-point row centred in the given width. Both
 * links call open, which pushes the page at AppConfig::webServer() plus the agreement path.
 */
#include "signup/RegAgreement.h"

#include "common/navigation/Screens.h"
#include "common/session/AppConfig.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace school::RegAgreement {

namespace {

std::shared_ptr<ui::Button> makeAgreementLink(const ui::Rect& frame, const std::string& title) {
    auto link = ui::Button::create(ui::ButtonType::Custom, frame);
    link->setTitle(title);
    link->titleLabel()->setFont(ui::Font::systemFont(12));
    link->setTitleColor(ui::Color::rgb(30, 170, 241));
    return link;
}

} // namespace

Links add(const std::shared_ptr<ui::ViewController>& screen, double y, double width) {
    // Centres the 280-point line: a width of 375 gives left 47.5, so the line ends at 327.5.
    const double left = (width - 280) / 2;
    auto lead = ui::Label::create({left, y, 90, 20});
    lead->setFont(ui::Font::systemFont(12));
    lead->setText("注册即表示同意");
    Links links{makeAgreementLink({left + 90, y, 95, 20}, "《服务协议》"),
                makeAgreementLink({left + 185, y, 95, 20}, "《隐私条款》")};
    // The links hold the screen weakly, so they do not keep it alive.
    std::weak_ptr<ui::ViewController> weak = screen;
    for (const auto& link : {links.clauseBtn, links.policyBtn}) {
        link->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto self = weak.lock()) open(*self);
        });
        screen->view()->addSubview(link);
    }
    screen->view()->addSubview(lead);
    return links;
}

void open(ui::ViewController& screen) {
    Screens::shared().webPage(screen.navigationController(),
                              AppConfig::webServer() + "/phone/fwxy/fwxy.html");
}

} // namespace school::RegAgreement

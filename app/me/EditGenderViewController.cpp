/*
 * Builds the two gender rows, marks the current value and, on a tap, marks that row and sends the
 * new gender in an update request built from the session. xbBtnAction refuses with a toast when
 * there is no network or no session id. Otherwise answered gets the reply; on err 0 it stores the
 * gender in the session, toasts, posts the reload notification and pops the editor. The strong
 * self in the send closure keeps the editor alive until the answer arrives.
 */
#include "me/EditGenderViewController.h"

#include "common/requests/UpdateUserRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace school {

using foundation::format;
using foundation::Value;

namespace {

constexpr double kGenderTop = 84;
constexpr double kGenderMarkSide = 20;

} // namespace

void EditGenderViewController::viewDidLoad() {
    EditBaseViewController::viewDidLoad();
    setTitle("选择性别");
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();
    const double row = AccountLook::kRowHeight;
    m_backView = std::make_shared<ui::View>(ui::Rect{0, kGenderTop, width, 2 * row});
    m_backView->setBackgroundColor(ui::Color::white());
    view()->addSubview(m_backView);
    // The button closures hold the editor weakly, so the buttons do not keep it alive; a tap after
    // it is gone does nothing.
    std::weak_ptr<EditGenderViewController> weak = sharedAs<EditGenderViewController>();
    for (int tag : {1, 2}) {
        auto button = ui::Button::create(ui::ButtonType::Custom, {0, (tag - 1) * row, width, row});
        button->setTag(tag);
        button->setTitle(tag == 1 ? "男" : "女");
        button->setTitleColor(ui::Color::black());
        button->titleLabel()->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
        button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        button->setContentEdgeInsets({0, 15, 0, 0});
        button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak, tag] {
            if (auto self = weak.lock()) self->xbBtnAction(tag);
        });
        m_backView->addSubview(button);
        // The mark sits 15 points in from the right edge and is centred in its row: with a
        // 44-point row, the female mark's top is 44 + (44 - 20) / 2 = 56.
        auto markView = std::make_shared<ui::ImageView>(
            ui::Rect{width - 15 - kGenderMarkSide, (tag - 1) * row + (row - kGenderMarkSide) / 2,
                     kGenderMarkSide, kGenderMarkSide});
        markView->setHighlightedImage(graphics::Image::named("ic_selected"));
        // Disabled so that a tap on the mark reaches the row button beneath it.
        markView->setUserInteractionEnabled(false);
        m_backView->addSubview(markView);
        (tag == 1 ? m_button1 : m_button2) = button;
        (tag == 1 ? m_img1 : m_img2) = markView;
    }
    // lineHeight, topLineHeight and bottomLineHeight.
    AccountLook::addHairline(*m_backView, row - 0.2, width, 0.4);
    AccountLook::addHairline(*m_backView, 0, width, 0.4);
    AccountLook::addHairline(*m_backView, 2 * row - 0.5, width, 0.5);

    // Only a number or non-empty text counts as a stored gender. A 2 marks female; anything else,
    // including a missing value, marks male and writes 1 back so valueDic matches the mark.
    const Value& current = m_valueDic["xbm"];
    const bool known = current.isNumber() || (current.isText() && !current.text().empty());
    if (known && current.intValue() == 2) {
        mark(2);
    } else {
        mark(1);
        m_valueDic.set("xbm", 1);
    }
}

void EditGenderViewController::mark(int tag) {
    // Tags other than 1 and 2 leave both marks unchanged.
    if (tag != 1 && tag != 2) return;
    m_img1->setHighlighted(tag == 1);
    m_img2->setHighlighted(tag == 2);
}

void EditGenderViewController::xbBtnAction(int tag) {
    // The mark moves before any check, so it stays on the tapped row even when the send below is
    // refused.
    mark(tag);
    auto user = Util::getCurrentUserInfo();
    // The other values go as the session holds them; an empty one (a new account has no head
    // picture yet) is a value too and is left out of the update, so the service keeps it.
    if (user->connection().networkStatus == 0 || user->ssid().empty()) {
        Toast::makeToast(*view(), "本次操作失败，请重试");
        return;
    }
    const std::string xbm = std::to_string(tag);
    auto request = UpdateUserRequest::fromSession();
    request.xbm = xbm;
    waitViewShow();
    core::Log::line(format("data%@", request.data()));
    core::Log::line(format("性别 HTTPS Request >>> %@\n%@", urlOf<UpdateUserRequest>(), request.body()));
    auto self = sharedAs<EditGenderViewController>();
    send(request, [self, xbm](const net::HttpResponse& response) { self->answered(response, xbm); });
}

void EditGenderViewController::answered(const net::HttpResponse& response, const std::string& xbm) {
    // The indicator is hidden first, so every outcome ends it; a transport failure is only logged,
    // with no toast, and the editor stays open.
    waitViewHide();
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return;
    }
    core::Log::line(format("性别 HTTPS Response: %@", response.json));
    const auto answer = UpdateUserRequest::read(response.json);
    if (!answer || answer->err != 0) {
        // The service kept the old gender: nothing is stored and the user may tap again.
        Toast::makeToast(*view(), "本次操作失败，请重试");
        return;
    }
    Util::getCurrentUserInfo()->identity().xbm = xbm;
    toastChanged();
    foundation::NotificationCenter::defaultCenter().post(kReloadNotification);
    if (auto nav = navigationController()) nav->popViewController(true);
}

} // namespace school

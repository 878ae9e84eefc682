/*
 * Drives the feedback form: a text view with a placeholder and a running count, a send button in
 * the navigation bar, and a background tap that closes the keyboard. Sending runs in three timed
 * steps: commitBtnPressed, then addReport after kSendDelay, then feedBack after kReportDelay. The
 * indicator shows and the button stays disabled from the first step until a local check or the
 * server's answer ends the wait. feedBack checks the text and the connection before any request.
 * answered clears the form and leaves only on err 0; every other outcome re-enables the button and
 * keeps the text.
 */
#include "me/reportViewController.h"

#include "common/longconn/StringMd5.h"
#include "common/requests/FeedbackRequest.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "common/widgets/GraphicsHelpers.h"
#include "common/widgets/TextHelpers.h"
#include "common/widgets/Toast.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

namespace school {

using foundation::format;

void reportViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitle("反馈");
    view()->setBackgroundColor(AccountLook::background());
    setAutomaticallyAdjustsScrollViewInsets(false);
    const double width = ui::Screen::main().size().width;
    // Every callback below captures this weak pointer, so the button, the tap and the text view's
    // delegate never keep the controller alive.
    std::weak_ptr<reportViewController> weak = sharedAs<reportViewController>();

    m_textfield = ui::TextView::create({0, 64, width, 204});
    m_textfield->setBackgroundColor(ui::Color::white());
    m_textfield->setFont(fontSizeOfPXValue(24));
    m_textfield->setScrollEnabled(true);
    m_textfield->setReturnKeyType(ui::ReturnKeyType::Done);
    m_textfield->setDelegate(weak);
    view()->addSubview(m_textfield);

    // The placeholder is a subview of the text view at its top left; the first edit removes it and
    // nothing puts it back.
    m_placeHolderLabel = ui::Label::create({10, 5, 280, 24});
    m_placeHolderLabel->setBackgroundColor(ui::Color::clear());
    m_placeHolderLabel->setFont(ui::Font::systemFont(13));
    m_placeHolderLabel->setTextColor(AccountLook::hintGrey());
    m_placeHolderLabel->setText("写下您遇到的问题或建议");
    m_textfield->addSubview(m_placeHolderLabel);

    m_countLabel = ui::Label::create({width - 70, 246, 60, 24});
    m_countLabel->setFont(ui::Font::systemFont(13));
    m_countLabel->setTextAlignment(ui::TextAlignment::Right);
    m_countLabel->setTextColor(AccountLook::hintGrey());
    // Called once here so the label shows the count of the initial text before any typing.
    updateCount();
    view()->addSubview(m_countLabel);

    m_button = ui::Button::create(ui::ButtonType::Custom, {0, 0, 25, 25});
    m_button->setBackgroundImage(graphics::Image::named("ic_launch_white.png"));
    m_button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->commitBtnPressed();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(m_button));

    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->PanGestureTap();
    });
    // A tap in the text view is the text view's: it begins editing there.
    tap->setShouldReceiveTouch([weak](const ui::Touch& touch) {
        auto self = weak.lock();
        auto hit = touch.view.lock();
        // True, so the recognizer takes the touch, when the controller or the touched view is
        // gone, or when the touch lands outside the text view and all its subviews. A tap on the
        // placeholder label, a subview, therefore still reaches the text view.
        return !self || !hit || !(hit == self->m_textfield || hit->isDescendantOf(self->m_textfield.get()));
    });
    view()->addGestureRecognizer(tap);
}

void reportViewController::touchesBegan(const ui::Touches&) {
    // Touches the view itself receives close the keyboard too, alongside the tap recognizer.
    m_textfield->resignFirstResponder();
}

void reportViewController::PanGestureTap() {
    m_textfield->resignFirstResponder();
}

bool reportViewController::textViewShouldChangeText(ui::TextView& textView, ui::TextRange,
                                                    const std::string& replacement) {
    // The return key closes the keyboard; it never enters a line break.
    if (replacement == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

void reportViewController::textViewDidBeginEditing(ui::TextView&) {
    if (m_placeHolderLabel) m_placeHolderLabel->removeFromSuperview();
}

void reportViewController::textViewDidChange(ui::TextView& textView) {
    // Text an input method is still composing is cut only once it is committed.
    if (!textView.hasMarkedText() && foundation::text::utf16Length(textView.text()) > kMaxLength) {
        std::make_shared<ui::AlertView>("提示", "内容不可以超过240个字", nullptr, "确定")->show();
        // Example: pasting 250 units shows the alert and keeps the first 240; during a composition
        // the check waits for the change that commits it.
        textView.setText(cutToUnits(textView.text(), kMaxLength));
    }
    updateCount();
}

void reportViewController::updateCount() {
    const std::size_t length = foundation::text::utf16Length(m_textfield->text());
    // Example: 12 units give "12/240"; 240 units, or more while a composition is pending, give
    // "240/240".
    m_countLabel->setText(length < kMaxLength ? format("%lu/%@", length, "240") : std::string("240/240"));
}

void reportViewController::commitBtnPressed() {
    m_textfield->resignFirstResponder();
    // The indicator and the disabled button stop a second tap from sending again until a result
    // comes back.
    waitViewShow();
    m_button->setEnabled(false);
    std::weak_ptr<reportViewController> weak = sharedAs<reportViewController>();
    // Two delays run in a row: kSendDelay (0.1 s) here, then kReportDelay (0.5 s) in addReport, so
    // feedBack runs about 0.6 s after the tap. The weak capture drops the rest if the controller
    // is gone by then.
    core::performAfter(shared_from_this(), core::seconds(kSendDelay), [weak] {
        if (auto self = weak.lock()) self->sendMsg();
    });
}

void reportViewController::sendMsg() {
    addReport();
}

void reportViewController::addReport() {
    m_textfield->resignFirstResponder();
    std::weak_ptr<reportViewController> weak = sharedAs<reportViewController>();
    core::performAfter(shared_from_this(), core::seconds(kReportDelay), [weak] {
        if (auto self = weak.lock()) self->feedBack();
    });
}

std::string reportViewController::stringFromDate() {
    return foundation::formatDate(foundation::currentDate(), "yyyymmddHHmmssSSS");
}

void reportViewController::feedBack() {
    auto user = Util::getCurrentUserInfo();
    const std::string& text = m_textfield->text();
    const std::string trimmed = foundation::text::trimWhitespaceAndNewlines(text);
    // Length is measured on the trimmed text: "   abcd  " counts 4 and is refused, "abcde" counts
    // 5 and goes on. The text sent below is the untrimmed one.
    if (foundation::text::utf16Length(trimmed) <= 4) {
        waitViewHide();
        m_button->setEnabled(true);
        std::make_shared<ui::AlertView>("提示", "内容不可以全空或者少于5个字", nullptr, "确定")->show();
        return;
    }
    // A network status of 0 or an empty session id stops here, before any request.
    if (user->connection().networkStatus == 0 || user->ssid().empty()) {
        waitViewHide();
        m_button->setEnabled(true);
        Toast::makeToastOnKeyWindow("无法连接的服务器", 2.0, "center");
        return;
    }
    // The third field is the MD5 hex digest of the trimmed text followed by the stringFromDate
    // timestamp. The same text sent twice gives two digests unless both calls fall in the same
    // millisecond.
    const FeedbackRequest request{user->ssid(), text, md5HexDigest(trimmed + stringFromDate())};
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<FeedbackRequest>(), request.body()));
    send(request, net::weakCompletion(sharedAs<reportViewController>(),
                                      [](reportViewController& self, const net::HttpResponse& response) {
                                          self.answered(response);
                                      }));
}

void reportViewController::answered(const net::HttpResponse& response) {
    // Transport failure: logged and alerted, and the wait ends so the user can send again.
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        std::make_shared<ui::AlertView>("", "请求失败，请重试", nullptr, "确定")->show();
        waitViewHide();
        m_button->setEnabled(true);
        return;
    }
    core::Log::line(format("HTTPS Response: %@", response.json));
    // From here the wait ends and the button works again, whatever the answer says.
    waitViewHide();
    m_button->setEnabled(true);
    const auto answer = FeedbackRequest::read(response.json);
    // Only a readable answer with err 0 counts: the text is cleared and recounted before the form
    // is popped.
    if (answer && answer->err == 0) {
        m_textfield->setText("");
        updateCount();
        Toast::makeToastOnKeyWindow("反馈成功", 2.0, "bottom");
        if (auto nav = navigationController()) nav->popViewController(true);
        return;
    }
    // Refused: the text and the form stay, the alert only tells, as after a failure.
    auto refused = std::make_shared<ui::AlertView>("反馈失败", "", nullptr, "确定");
    // The tag marks this alert as the refusal one.
    refused->setTag(kFailureAlertTag);
    refused->show();
}

void reportViewController::waitViewShow() {
    // Any indicator still showing is hidden at once, without animation, so two never stack; m_HUD
    // then holds the new one.
    if (m_HUD) m_HUD->hide(false);
    m_HUD = AccountLook::showSendingIndicator(*view());
}

void reportViewController::waitViewHide() {
    AccountLook::hideIndicator(m_HUD);
}

} // namespace school

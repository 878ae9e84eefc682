/*
 * Drives the confirm-to-send flow of the text editors. confirm dismisses the keyboard, shows the
 * indicator and disables the button; after kCheckDelay, checkAndSend collapses and checks the text
 * and sends the update request. Each stop, whether an alert or an answer, hides the indicator and
 * enables the button again. Subclasses supply the key, the checks, the request field and what
 * follows err 0 or any other answer.
 */
#include "me/EditTextViewController.h"

#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/AccountLook.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"

namespace school {

using foundation::format;

namespace {

constexpr double kEditTextStripTop = 84;
constexpr double kEditTextStripHeight = 50;

// The space separators (Unicode category Zs) and the tab.
bool isEditTextSpace(char32_t c) {
    return c == 0x20 || c == 0x09 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

} // namespace

std::string EditTextViewController::collapsedText(const std::string& text) {
    // Every separator lies in the basic plane, so UTF-16 units can be tested one by one.
    const std::u16string units = foundation::text::toUtf16(text);
    // Example: two spaces, "Li", a tab, an ideographic space, "Ming" and two spaces split into
    // "Li" and "Ming", giving "Li Ming". Text made only of separators gives an empty string.
    std::u16string out;
    std::u16string piece;
    auto flush = [&] {
        if (piece.empty()) return;
        // The joining space goes only between pieces, so none lands at either end.
        if (!out.empty()) out.push_back(u' ');
        out += piece;
        piece.clear();
    };
    for (char16_t unit : units) {
        if (isEditTextSpace(unit))
            flush();
        else
            piece.push_back(unit);
    }
    flush();
    return foundation::text::toUtf8(out);
}

void EditTextViewController::viewDidLoad() {
    EditBaseViewController::viewDidLoad();
    view()->setBackgroundColor(AccountLook::background());
    const double width = view()->bounds().width();
    std::weak_ptr<EditTextViewController> weak = sharedAs<EditTextViewController>();

    m_confirmBtn = ui::Button::create(ui::ButtonType::Custom, {235, 13, 60, 20});
    m_confirmBtn->setTitle("确定");
    m_confirmBtn->titleLabel()->setFont(ui::Font::systemFont(18));
    m_confirmBtn->setTitleColor(ui::Color::white());
    m_confirmBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->confirm();
    });
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(m_confirmBtn));

    m_tfBackgroundView =
        std::make_shared<ui::View>(ui::Rect{0, kEditTextStripTop, width, kEditTextStripHeight});
    m_tfBackgroundView->setBackgroundColor(ui::Color::white());
    view()->addSubview(m_tfBackgroundView);
    m_textField = std::make_shared<ui::TextField>(ui::Rect{15, 0, width - 30, kEditTextStripHeight});
    m_textField->setFont(ui::Font::systemFont(AccountLook::kTitleFontSize));
    // The field starts with the stored value only when it is text; a missing or non-text value
    // gives an empty field.
    m_textField->setText(m_valueDic[key()].isText() ? m_valueDic[key()].text() : std::string());
    m_tfBackgroundView->addSubview(m_textField);
    AccountLook::addHairline(*m_tfBackgroundView, 0, width);
    // The top line sits at the strip's edge; the bottom one sits where the subclass puts it.
    AccountLook::addHairline(*m_tfBackgroundView, bottomHairlineOffset(), width);

    // A tap anywhere on the view dismisses the keyboard; like the confirm button's closure, this
    // one holds the editor weakly.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->closeKeyboard();
    });
    view()->addGestureRecognizer(tap);
}

void EditTextViewController::closeKeyboard() {
    if (m_textField) m_textField->resignFirstResponder();
}

void EditTextViewController::confirm() {
    closeKeyboard();
    waitViewShow();
    // The button stays disabled until stopWithAlert or answered, so a second tap cannot start a
    // second check or send.
    m_confirmBtn->setEnabled(false);
    std::weak_ptr<EditTextViewController> weak = sharedAs<EditTextViewController>();
    // The check runs later through a weak pointer, so an editor closed during the delay is not
    // checked.
    core::performAfter(shared_from_this(), core::seconds(kCheckDelay), [weak] {
        if (auto self = weak.lock()) self->checkAndSend();
    });
}

void EditTextViewController::stopWithAlert(const std::string& message, const std::string& button) {
    waitViewHide();
    m_confirmBtn->setEnabled(true);
    std::make_shared<ui::AlertView>("", message, nullptr, button)->show();
}

void EditTextViewController::checkAndSend() {
    const std::string typed = m_textField->text();
    const std::string value = collapsedText(typed);
    // An empty collapsed text, meaning nothing typed or only separators, stops here before the
    // subclass checks.
    if (value.empty()) return stopWithAlert("没有输入内容，请重新填写", "我知道了");
    // The collapsed text is what is sent and stored, so it must pass as well.
    for (const std::string& text : {typed, value})
        if (auto message = refusal(text)) return stopWithAlert(*message, "我知道了");
    // From here on the field shows the collapsed text, whatever the service answers.
    m_textField->setText(value);
    core::Log::line(format("NewStr: --%@--=>%@<=", typed, value));

    auto user = Util::getCurrentUserInfo();
    // With no network or no session id, nothing is sent and the button comes back.
    if (user->connection().networkStatus == 0 || user->ssid().empty())
        return stopWithAlert(offlineMessage(), "确定");
    auto request = UpdateUserRequest::fromSession();
    fill(request, value);
    core::Log::line(format("data%@", request.data()));
    core::Log::line(format("HTTPS Request >>> %@\n%@", urlOf<UpdateUserRequest>(), request.body()));
    // The answer is applied even when the user has gone back meanwhile.
    auto self = sharedAs<EditTextViewController>();
    send(request, [self, value](const net::HttpResponse& response) { self->answered(response, value); });
}

void EditTextViewController::answered(const net::HttpResponse& response, const std::string& value) {
    waitViewHide();
    m_confirmBtn->setEnabled(true);
    // A transport failure is only logged; the editor stays open with its text and the button
    // enabled.
    if (!response.ok()) {
        core::Log::line(format("Error: %@", response.error));
        return;
    }
    core::Log::line(format(responseLog(), response.json));
    const auto answer = UpdateUserRequest::read(response.json);
    // A missing or unreadable answer goes to refused, as any non-zero err does.
    if (answer && answer->err == 0)
        apply(value);
    else
        refused();
}

} // namespace school

/*
 * Builds the shared pieces of the account screens: hairlines, the sending indicator, action
 * buttons and the password visibility toggle, each configured on the view or control it is given.
 */
#include "common/widgets/AccountLook.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TextField.h"

namespace school::AccountLook {

void addHairline(ui::View& view, double y, double width, double height) {
    auto line = std::make_shared<ui::View>(ui::Rect{0, y, width, height});
    line->setBackgroundColor(hairline());
    view.addSubview(line);
}

// The indicator spans the view's bounds and is added before show, so it covers the whole screen
// while sending.
std::shared_ptr<ui::ProgressHUD> showSendingIndicator(ui::View& view) {
    auto indicator = std::make_shared<ui::ProgressHUD>(view.bounds());
    view.addSubview(indicator);
    indicator->setColor(ui::Color::white(0.0, 0.4));
    indicator->setLabelText("发送中...");
    indicator->show(true);
    return indicator;
}

// Resetting the caller's pointer makes a second call do nothing.
void hideIndicator(std::shared_ptr<ui::ProgressHUD>& indicator) {
    if (!indicator) return;
    indicator->hide(true);
    indicator.reset();
}

std::shared_ptr<ui::Button> makeActionButton(const ui::Rect& frame, const std::string& title) {
    auto button = ui::Button::create(ui::ButtonType::Custom, frame);
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(actionBlue());
    button->setCornerRadius(3);
    button->setClipsToBounds(true);
    return button;
}

void setPasswordToggleImage(ui::Button& toggle, bool isSecure) {
    toggle.setBackgroundImage(
        graphics::Image::named(isSecure ? "Reg_unshowPassword.png" : "Reg_showPassword.png"));
}

void togglePasswordVisibility(ui::TextField& field, ui::Button& toggle, bool& isSecure) {
    // The text is read before the mode changes so it can be put back afterwards.
    const std::string text = field.text();
    isSecure = !isSecure;
    field.setSecureTextEntry(isSecure);
    // Set anew so that the caret and the text survive the switch.
    field.setText("");
    field.setText(text);
    setPasswordToggleImage(toggle, isSecure);
}

} // namespace school::AccountLook

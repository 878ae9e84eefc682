#pragma once

#include "platform/ui/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class ProgressHUD;
class TextField;
} // namespace ui

namespace school {

// The look the account screens share: their background, the hairlines at the edges of a
// list section, row titles and heights, and the indicator over a screen while it sends.
namespace AccountLook {

inline ui::Color background() {
    return ui::Color::rgb(239, 239, 244);
}
inline ui::Color hairline() {
    return ui::Color::rgb(220, 220, 220);
}
inline ui::Color hintGrey() {
    return ui::Color::rgb(156, 156, 156);
}
inline constexpr double kRowHeight = 49;
inline constexpr double kTitleFontSize = 15;

// A 0.5-point hairline across `width` at y in the view.
void addHairline(ui::View& view, double y, double width, double height = 0.5);

// The indicator over the view, black at 0.4 with "发送中...", faded in.
std::shared_ptr<ui::ProgressHUD> showSendingIndicator(ui::View& view);
// Fades the indicator out and forgets it; nothing when none shows.
void hideIndicator(std::shared_ptr<ui::ProgressHUD>& indicator);

// The blue of the account screens' buttons and links.
inline ui::Color actionBlue() {
    return ui::Color::rgb(3, 169, 244);
}

// A white-titled button in the action blue, corner radius 3.
std::shared_ptr<ui::Button> makeActionButton(const ui::Rect& frame, const std::string& title);

// The password visibility toggle: shows or hides the field's text, keeping it (and the caret
// at its end), and switches the toggle's picture.
void togglePasswordVisibility(ui::TextField& field, ui::Button& toggle, bool& isSecure);
// The toggle's picture for a hidden or a shown password.
void setPasswordToggleImage(ui::Button& toggle, bool isSecure);

} // namespace AccountLook

} // namespace school

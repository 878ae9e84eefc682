/*
 * Adds a thin line in the hairline colour to a view, and shows a labelled progress indicator over
 * a view's whole bounds. The caller keeps the indicator and later hides and releases it through
 * its own pointer.
 */
#include "me/AccountLook.h"

#include "platform/ui/ProgressHUD.h"

namespace school::AccountLook {

void addHairline(ui::View& view, double y, double width, double height) {
    auto line = std::make_shared<ui::View>(ui::Rect{0, y, width, height});
    line->setBackgroundColor(hairline());
    view.addSubview(line);
}

std::shared_ptr<ui::ProgressHUD> showSendingIndicator(ui::View& view) {
    auto indicator = std::make_shared<ui::ProgressHUD>(view.bounds());
    view.addSubview(indicator);
    indicator->setColor(ui::Color::white(0.0, 0.4));
    indicator->setLabelText("发送中...");
    indicator->show(true);
    return indicator;
}

void hideIndicator(std::shared_ptr<ui::ProgressHUD>& indicator) {
    if (!indicator) return;
    indicator->hide(true);
    // Emptying the caller's pointer makes a second call a no-op.
    indicator.reset();
}

} // namespace school::AccountLook

/*
 * Builds an action sheet: a column of buttons with an optional title, plus an optional cancel
 * button set apart, anchored to the bottom of the topmost view. The constructor fixes the button
 * order, and showInView finds the root view to present over. arrange() lays out the buttons for
 * the host size and places backing plates behind them. The report methods forward the lifecycle
 * and click events to the delegate, and do nothing when it is unavailable.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kSheetMargin = 8;
constexpr double kSheetButtonHeight = 57;
constexpr double kCornerRadius = 12;

std::shared_ptr<View> plate(const Rect& frame) {
    auto view = View::create(frame);
    view->setBackgroundColor(Color::white(0.97));
    view->setCornerRadius(kCornerRadius);
    // A plate takes no touches; it only draws the rounded background behind the buttons.
    view->setUserInteractionEnabled(false);
    return view;
}
} // namespace

ActionSheet::ActionSheet(std::optional<std::string> title, std::shared_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title)), m_delegate(delegate) {
    // Button indices follow this order: the destructive button first, then the others, with the
    // cancel button last.
    if (destructiveButtonTitle) setDestructiveButtonIndex(addButtonWithTitle(*destructiveButtonTitle));
    for (auto& t : otherButtonTitles)
        addButtonWithTitle(std::move(t));
    if (cancelButtonTitle) setCancelButtonIndex(addButtonWithTitle(*cancelButtonTitle));
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::showInView(View& view) {
    // The sheet goes over the root of the view's window, or over the view's own root when it has
    // no window, so it covers the whole screen area.
    View* host = view.window() ? static_cast<View*>(view.window()) : &view;
    while (host->superview())
        host = host->superview();
    presentOver(*host);
}

void ActionSheet::showFromTabBar(TabBar& tabBar) {
    showInView(tabBar);
}

void ActionSheet::arrange(Size hostSize) {
    // Iterates over a copy because removal changes subviews(); old plates and the title go away,
    // so repeated arrange() calls do not pile them up.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews())) {
        if (!std::dynamic_pointer_cast<Button>(sub)) sub->removeFromSuperview();
    }
    const double width = hostSize.width - 2 * kSheetMargin;
    double y = 0;
    std::shared_ptr<Label> titleLabel;
    if (m_title && !m_title->empty()) {
        titleLabel = std::make_shared<Label>();
        titleLabel->setText(*m_title);
        titleLabel->setFont(graphics::Font::systemFont(13));
        titleLabel->setTextColor(Color::rgb(143, 143, 143));
        titleLabel->setTextAlignment(graphics::TextAlignment::Center);
        titleLabel->setNumberOfLines(0);
        // The title is measured at the inner width with effectively unlimited height, plus 28 of
        // padding; for a 375-wide host the sheet is 359 wide and the title 327.
        const double h = titleLabel->sizeThatFits({width - 32, 1e6}).height + 28;
        titleLabel->setFrame({16, 0, width - 32, h});
        y = h;
    }
    const int n = int(m_buttons.size());
    // A cancel index outside the button list is treated as having no cancel button, so every
    // button then goes in the main group.
    const int cancel = cancelButtonIndex() >= 0 && cancelButtonIndex() < n ? cancelButtonIndex() : -1;
    for (int i = 0; i < n; ++i) {
        if (i == cancel) continue;
        m_buttons[i]->setFrame({0, y, width, kSheetButtonHeight});
        y += kSheetButtonHeight;
    }
    // Example: with no title and two buttons, one of them cancel, the group is 57 high and y ends
    // at 57 + 8 + 57 = 122.
    const double groupHeight = y;
    if (cancel >= 0) {
        y += kSheetMargin;
        m_buttons[cancel]->setFrame({0, y, width, kSheetButtonHeight});
        insertSubview(plate({0, y, width, kSheetButtonHeight}), 0);
        y += kSheetButtonHeight;
    }
    // Plates are inserted at index 0, behind everything; the group plate is inserted last and so
    // sits lowest.
    if (groupHeight > 0) insertSubview(plate({0, 0, width, groupHeight}), 0);
    if (titleLabel) addSubview(titleLabel);
    // Buttons are brought above the plates and the title so they stay on top and receive the taps.
    for (auto& b : m_buttons)
        bringSubviewToFront(b.get());
    // Anchored to the bottom with a margin: for the example above on a 375x667 host, the frame is
    // {8, 537, 359, 122}.
    setFrame({kSheetMargin, hostSize.height - kSheetMargin - y, width, y});
}

void ActionSheet::reportClicked(int index) {
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
}
void ActionSheet::reportWillPresent() {
    if (auto d = delegate()) d->willPresentActionSheet(*this);
}
void ActionSheet::reportDidPresent() {
    if (auto d = delegate()) d->didPresentActionSheet(*this);
}
void ActionSheet::reportWillDismiss(int index) {
    if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, index);
}
void ActionSheet::reportDidDismiss(int index) {
    if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

} // namespace ui

/*
 * Implements the centred alert. The constructor records the buttons, with cancel first when given,
 * and the rounded look. show and showOver pick the host view. arrange rebuilds the labels and
 * hairlines on each showing and sizes the alert around them. The report methods pass each panel
 * event to the weakly held delegate and do nothing once it is gone.
 */
#include "platform/ui/AlertView.h"

#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kPadding = 20;
constexpr double kAlertButtonHeight = 44;

std::shared_ptr<Label> makeLabel(const std::string& text, const graphics::Font& font) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setLineBreakMode(graphics::LineBreakMode::WordWrap);
    label->setTextAlignment(graphics::TextAlignment::Center);
    return label;
}

std::shared_ptr<View> hairline(const Rect& frame) {
    auto line = View::create(frame);
    line->setBackgroundColor(Color::rgb(219, 219, 223));
    line->setUserInteractionEnabled(false);
    return line;
}
} // namespace

AlertView::AlertView(std::string title, std::string message, std::shared_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : m_title(std::move(title)), m_message(std::move(message)), m_delegate(delegate) {
    // Cancel is added before the other titles, so it gets index 0.
    if (cancelButtonTitle) setCancelButtonIndex(addButtonWithTitle(*cancelButtonTitle));
    for (auto& t : otherButtonTitles)
        addButtonWithTitle(std::move(t));
    setBackgroundColor(Color::white(0.97));
    setCornerRadius(7);
    setClipsToBounds(true);
}

AlertView::~AlertView() = default;

void AlertView::show() {
    // Without a key window nothing is shown; only a line is logged.
    auto* window = Application::shared().keyWindow();
    if (!window) {
        core::Log::line("Warning: an alert was to be shown without a key window");
        return;
    }
    presentOver(*window);
}

void AlertView::showOver(View& view) {
    // The host is the top of the view's tree, starting from its window when it has one.
    View* host = view.window() ? static_cast<View*>(view.window()) : &view;
    while (host->superview())
        host = host->superview();
    presentOver(*host);
}

void AlertView::arrange(Size hostSize) {
    // Labels of an earlier showing are removed; fresh ones are made below from the current title
    // and message.
    for (auto* l : {m_titleLabel.get(), m_messageLabel.get()}) {
        if (l) l->removeFromSuperview();
    }
    // Everything except the buttons and the labels is a hairline of an earlier showing.
    for (auto& sub : std::vector<std::shared_ptr<View>>(subviews())) {
        if (!std::dynamic_pointer_cast<Button>(sub)) sub->removeFromSuperview();
    }
    // Text gets 270 − 40 = 230 points of width.
    const double inner = kWidth - 2 * kPadding;
    double y = kPadding;
    m_titleLabel = makeLabel(m_title, graphics::Font::boldSystemFont(17));
    m_messageLabel = makeLabel(m_message, graphics::Font::systemFont(13));
    // An empty title or message takes no space and gets no label view.
    if (!m_title.empty()) {
        const double h = m_titleLabel->sizeThatFits({inner, 1e6}).height;
        m_titleLabel->setFrame({kPadding, y, inner, h});
        addSubview(m_titleLabel);
        y += h;
    }
    if (!m_message.empty()) {
        if (!m_title.empty()) y += 4;
        // The message is capped at the host height less 200, but never below 40: on a 667-high
        // host it gets at most 467.
        const double maxHeight = std::max(40.0, hostSize.height - 200);
        const double h = std::min(maxHeight, m_messageLabel->sizeThatFits({inner, 1e6}).height);
        m_messageLabel->setFrame({kPadding, y, inner, h});
        addSubview(m_messageLabel);
        y += h;
    }
    y += kPadding;
    const int n = int(m_buttons.size());
    // Exactly two buttons sit side by side; any other count, one included, is stacked.
    if (n == 2) {
        // Cancel at the left.
        const int left = cancelButtonIndex() == 1 ? 1 : 0;
        m_buttons[left]->setFrame({0, y, kWidth / 2, kAlertButtonHeight});
        m_buttons[1 - left]->setFrame({kWidth / 2, y, kWidth / 2, kAlertButtonHeight});
        addSubview(hairline({0, y, kWidth, 0.5}));
        addSubview(hairline({kWidth / 2, y, 0.5, kAlertButtonHeight}));
        y += kAlertButtonHeight;
    } else {
        // Stacked, the cancel button last.
        std::vector<int> order;
        for (int i = 0; i < n; ++i) {
            if (i != cancelButtonIndex()) order.push_back(i);
        }
        // Cancel goes last, and only when it is an index within the buttons.
        if (cancelButtonIndex() >= 0 && cancelButtonIndex() < n) order.push_back(cancelButtonIndex());
        for (int i : order) {
            m_buttons[i]->setFrame({0, y, kWidth, kAlertButtonHeight});
            addSubview(hairline({0, y, kWidth, 0.5}));
            y += kAlertButtonHeight;
        }
    }
    // The hairlines were added after the buttons, so bringing the buttons to the front keeps them
    // on top.
    for (auto& b : m_buttons)
        bringSubviewToFront(b.get());
    // Example: a title 21 high, no message and two buttons give a height of 20 + 21 + 20 + 44 =
    // 105. On a 375×667 host the alert is placed at (52.5, 281).
    setFrame({(hostSize.width - kWidth) / 2, (hostSize.height - y) / 2, kWidth, y});
}

void AlertView::reportClicked(int index) {
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
}
void AlertView::reportWillPresent() {
    if (auto d = delegate()) d->willPresentAlertView(*this);
}
void AlertView::reportDidPresent() {
    if (auto d = delegate()) d->didPresentAlertView(*this);
}
void AlertView::reportWillDismiss(int index) {
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
}
void AlertView::reportDidDismiss(int index) {
    if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

} // namespace ui

/*
 * A pull-to-refresh control that a ScrollView places at its head or foot and tells of each scroll;
 * while a finger drags, its state goes from Idle to Pulling once the pull reaches its height, and
 * to Refreshing when the drag ends there or beginRefreshing() is called. Refreshing grows the
 * scroll view's inset on its side by its height so it stays in view, and endRefreshing() takes
 * that height off again and clamps the offset. The label's text always follows the state.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>

namespace ui {

// m_state starts at Idle, so the label first shows the idle text for this position.
RefreshControl::RefreshControl(Position position, std::function<void()> action)
    : m_position(position), m_action(std::move(action)) {
    m_label = std::make_shared<Label>();
    m_label->setFont(graphics::Font::systemFont(13));
    m_label->setTextColor(Color::rgb(90, 90, 90));
    m_label->setTextAlignment(graphics::TextAlignment::Center);
    m_label->setText(text());
    addSubview(m_label);
}

RefreshControl::~RefreshControl() = default;

// Each position has its own text for each of the three states; the final return is reached only
// for a value outside the enum.
std::string RefreshControl::text() const {
    const bool header = m_position == Position::Header;
    switch (m_state) {
    case State::Idle:
        return header ? "下拉刷新" : "上拉加载更多";
    case State::Pulling:
        return header ? "松开即可刷新" : "松开即可加载更多";
    case State::Refreshing:
        return header ? "正在刷新…" : "正在加载…";
    }
    return {};
}

void RefreshControl::setState(State state) {
    // scrollViewDidScroll calls this on every move of a drag, so an unchanged state leaves the
    // label alone.
    if (state == m_state) return;
    m_state = state;
    m_label->setText(text());
}

void RefreshControl::setHeight(double height) {
    // At least 1 point, so a scroll view at rest (pull distance 0) never counts as pulled far.
    m_height = std::max(1.0, height);
    // Inside a scroll view the frame's position depends on its content size and insets, so the
    // scroll view places the control; otherwise only the frame's height changes.
    if (auto* scroll = scrollView()) {
        scroll->placeRefreshControls();
    } else {
        Rect f = frame();
        setFrame({f.x(), f.y(), f.width(), m_height});
    }
}

ScrollView* RefreshControl::scrollView() const {
    // Null when there is no superview or the superview is not a ScrollView.
    return dynamic_cast<ScrollView*>(superview());
}

double RefreshControl::pullDistance(const ScrollView& scrollView) const {
    // With top inset 0 and offset y -75, the header is pulled 0 - (-75) = 75 points; at the
    // default height of 60 that counts as pulled far.
    if (m_position == Position::Header) return scrollView.minContentOffset().y - scrollView.contentOffset().y;
    // With max offset y 400 and offset y 470, the footer is pulled 70 points.
    return scrollView.contentOffset().y - scrollView.maxContentOffset().y;
}

void RefreshControl::scrollViewDidScroll(const ScrollView& scrollView) {
    // Offsets set by code or by settling never change the state; only a finger's drag does.
    if (m_state == State::Refreshing || !scrollView.isDragging()) return;
    setState(isPulledFar(scrollView) ? State::Pulling : State::Idle);
}

// Keeps the control in view below (or above) the content while it refreshes.
void RefreshControl::startFromPull(ScrollView& scrollView) {
    if (m_state == State::Refreshing) return;
    setState(State::Refreshing);
    // setContentInset makes the scroll view place its controls again, and the min or max offset
    // now takes in the control.
    EdgeInsets inset = scrollView.contentInset();
    (m_position == Position::Header ? inset.top : inset.bottom) += m_height;
    scrollView.setContentInset(inset);
}

void RefreshControl::runAction() {
    auto action = m_action; // the action may replace or remove the control
    // An empty action is skipped.
    if (action) action();
}

void RefreshControl::beginRefreshing() {
    if (m_state == State::Refreshing) return;
    // The action may remove the control; this holds it to the end of the call when it has a shared
    // owner.
    auto keepAlive = weak_from_this().lock();
    auto* scroll = scrollView();
    // Without a scroll view only the state and the action change.
    if (!scroll) {
        setState(State::Refreshing);
        runAction();
        return;
    }
    startFromPull(*scroll);
    // With the grown inset, the min offset (header) or the max offset (footer) shows the whole
    // control.
    const Point offset = scroll->contentOffset();
    if (m_position == Position::Header) {
        scroll->setContentOffset({offset.x, scroll->minContentOffset().y});
    } else {
        scroll->setContentOffset({offset.x, scroll->maxContentOffset().y});
    }
    runAction();
}

void RefreshControl::endRefreshing() {
    // Only a running refresh ends; calling it again does nothing.
    if (m_state != State::Refreshing) return;
    setState(State::Idle);
    auto* scroll = scrollView();
    if (!scroll) return;
    EdgeInsets inset = scroll->contentInset();
    double& side = m_position == Position::Header ? inset.top : inset.bottom;
    // Never below 0: a top inset of 60 with height 60 goes back to 0.
    side = std::max(0.0, side - m_height);
    scroll->setContentInset(inset);
    // Back within the content's limits unless a finger holds it.
    if (scroll->isDragging()) return;
    const Point offset = scroll->contentOffset();
    const Point lo = scroll->minContentOffset(), hi = scroll->maxContentOffset();
    // A header held at offset y -60 clamps to the new min of 0, so the content scrolls back up.
    const double y = std::clamp(offset.y, lo.y, hi.y);
    if (y != offset.y) scroll->setContentOffset({offset.x, y});
}

void RefreshControl::layoutSubviews() {
    // The label fills the control.
    m_label->setFrame(bounds());
}

bool RefreshControl::isOwnPart(const View& subview) const {
    // The label counts as part of the control, not as separate content.
    return &subview == m_label.get();
}

std::vector<std::string> RefreshControl::texts() const {
    return {text()};
}

void RefreshControl::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    // The refreshing state is reported next to the view's own state.
    if (m_state == State::Refreshing) out.push_back("refreshing");
}

} // namespace ui

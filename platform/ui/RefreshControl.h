#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class Label;
class ScrollView;

// Pull to refresh at the head (pull down) or the foot (pull up) of a scroll view. Pulled
// past its height and let go, it starts refreshing: it stays in view (the scroll view's
// inset grows by its height) and runs its action; endRefreshing() puts it away again.
class RefreshControl : public View {
public:
    enum class Position { Header, Footer };
    enum class State { Idle, Pulling, Refreshing };

    RefreshControl(Position position, std::function<void()> action);
    ~RefreshControl() override;

    Position position() const { return m_position; }
    State state() const { return m_state; }
    bool isRefreshing() const { return m_state == State::Refreshing; }
    double height() const { return m_height; }
    void setHeight(double height);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    // Starts refreshing as if pulled (the action runs).
    void beginRefreshing();
    void endRefreshing();

    std::string className() const override { return "RefreshControl"; }
    std::vector<std::string> texts() const override;
    void describeState(std::vector<std::string>& out) const override;
    bool isOwnPart(const View& subview) const override;
    void layoutSubviews() override;

private:
    friend class ScrollView;
    ScrollView* scrollView() const;
    // How far the content is pulled past this control's edge.
    double pullDistance(const ScrollView& scrollView) const;
    bool isPulledFar(const ScrollView& scrollView) const { return pullDistance(scrollView) >= m_height; }
    void scrollViewDidScroll(const ScrollView& scrollView);
    void startFromPull(ScrollView& scrollView);
    void runAction();
    void setState(State state);
    std::string text() const;

    Position m_position;
    State m_state = State::Idle;
    double m_height = 60;
    std::function<void()> m_action;
    std::shared_ptr<Label> m_label;
};

} // namespace ui
